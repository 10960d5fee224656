// The operating system's facilities that the service uses: the Trash, revealing a file, and the
// mounted volumes. Behind one interface so the service can be tested with a recording stand-in.
// Implementations must accept calls from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/result.h"

namespace kelva {

// One mounted file system a file manager would show.
struct Volume {
  std::string path;       // mount point
  std::string name;       // what people call it
  bool internal = false;  // the start-up disk ("/")
  int64_t totalBytes = 0;
  int64_t freeBytes = 0;  // available to an unprivileged user
};

class Desktop {
 public:
  virtual ~Desktop() = default;

  // Moves path to the Trash. nullopt when moved, else the failure text. Touches the disk.
  virtual std::optional<std::string> trashItem(const std::string& path) = 0;
  // Shows path selected in the file manager; failures are not reported.
  virtual void revealItem(const std::string& path) = 0;
  // The mounted volumes, the start-up disk first; an error when the mount table can't be read.
  virtual Result<std::vector<Volume>> listVolumes() = 0;
};

}  // namespace kelva
