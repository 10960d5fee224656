// The built front end (frontend/dist), compiled into the program. Read-only data: safe from any
// thread.
#pragma once

#include <string_view>

namespace kelva {

struct Asset {
  std::string_view path;         // "/index.html", "/assets/index-1a2b3c.js", ...
  std::string_view contentType;  // "text/html; charset=utf-8", ...
  std::string_view data;
};

// The embedded file served at path ("/" means "/index.html"), or nullptr.
const Asset* findAsset(std::string_view path);

}  // namespace kelva
