// The Desktop interface on Linux: the freedesktop.org Trash through GIO, revealing a file through
// the file manager's D-Bus interface, and the volumes of the mount table. Any thread may call.
#pragma once

#include <string>
#include <utility>

#include "service/desktop.h"

namespace kelva {

class LinuxDesktop : public Desktop {
 public:
  // mountTable is the kernel's mount table in mountinfo form; another file only in tests.
  explicit LinuxDesktop(std::string mountTable = "/proc/self/mountinfo")
      : mountTable_(std::move(mountTable)) {}

  // Moves path to the Trash with g_file_trash; the failure text is GIO's message.
  std::optional<std::string> trashItem(const std::string& path) override;
  // Asks the file manager (org.freedesktop.FileManager1.ShowItems on the session bus) to show
  // path selected; when none answers, opens the containing folder with the default handler.
  void revealItem(const std::string& path) override;
  // "/" first (internal), then the mounted file systems a file manager shows, by mount point.
  Result<std::vector<Volume>> listVolumes() override;

 private:
  std::string mountTable_;
};

}  // namespace kelva
