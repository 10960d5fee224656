// Moving a file to the freedesktop.org Trash (the home Trash, or the volume's .Trash-UID).

#include <gio/gio.h>

#include "platform/linux/linux_desktop.h"

namespace kelva {

std::optional<std::string> LinuxDesktop::trashItem(const std::string& path) {
  g_autoptr(GFile) file = g_file_new_for_path(path.c_str());
  g_autoptr(GError) error = nullptr;
  if (g_file_trash(file, nullptr, &error)) {
    return std::nullopt;
  }
  return std::string(error != nullptr ? error->message : "unknown error");
}

}  // namespace kelva
