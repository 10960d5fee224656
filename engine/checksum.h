// SHA-256 of a file's content. Safe from any thread.
#pragma once

#include <string>
#include <vector>

#include "engine/result.h"

namespace kelva {

// Reads the whole file at path and returns its SHA-256 as 64 lower-case hex digits, or the open or
// read error in the system's words ("no such file or directory"). A symbolic link is not followed
// and anything but a regular file is refused. buffer is the caller's reusable read buffer (resized
// as needed). Reads the disk.
Result<std::string> calculateChecksum(const std::string& path, std::vector<unsigned char>& buffer);
Result<std::string> calculateChecksum(const std::string& path);

}  // namespace kelva
