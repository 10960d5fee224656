// Whole-file reads and replacements of the small files the service keeps (settings, history).
// Touches the disk; safe from any thread (callers serialise writers of one file themselves).
#pragma once

#include <string>
#include <string_view>

#include "engine/result.h"

namespace kelva {

// The content of a file, or the errno of the failed open or read (0 on success). A pipe, socket
// or device is never read (a pipe would wait for a writer, a device might never end): notRegular
// is set instead, with err 0 and no bytes.
struct FileContent {
  std::string bytes;
  int err = 0;
  bool notRegular = false;
};
FileContent readWholeFile(const std::string& path);

// Replaces path with bytes so that a reader sees the old or the new file, never a partial one:
// creates the parent folders (0755), writes path + ".tmp" (0644) and renames it over path.
// Errors name the path that failed; a written temporary file may be left behind.
Status replaceFile(const std::string& path, std::string_view bytes);

}  // namespace kelva
