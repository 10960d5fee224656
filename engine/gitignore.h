// A compiled .gitignore file. Immutable once compiled: safe to share between threads.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/result.h"

namespace kelva {

class GitIgnore {
 public:
  // Compiles the patterns of one .gitignore text. Lines that do not compile are ignored.
  static std::shared_ptr<const GitIgnore> compile(std::string_view text);
  // Reads and compiles a .gitignore file; an error when it is missing or unreadable. Reads the
  // disk.
  static Result<std::shared_ptr<const GitIgnore>> compileFile(const std::string& path);

  // True when relPath ("/"-separated, relative to this file's folder, no trailing "/") is ignored.
  // Every leading element of relPath is taken as a folder: a path inside an ignored folder is
  // ignored. The last element is taken as not a folder, so "build/" ignores "build/x" but not
  // "build" itself.
  virtual bool ignored(std::string_view relPath) const = 0;

  virtual ~GitIgnore() = default;
};

}  // namespace kelva
