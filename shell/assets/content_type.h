// The Content-Type that a file of the built front end is served with, from its name's extension.
#pragma once

#include <string_view>

namespace kelva {

// The media type for path's extension (case ignored); "application/octet-stream" when unknown.
constexpr std::string_view contentTypeFor(std::string_view path) {
  struct Type {
    std::string_view extension;
    std::string_view contentType;
  };
  // Entries are lower case, and the loop below folds the path's capitals before comparing.
  constexpr Type kTypes[] = {
      {"html", "text/html; charset=utf-8"},
      {"js", "text/javascript; charset=utf-8"},
      {"mjs", "text/javascript; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},
      {"json", "application/json"},
      {"map", "application/json"},
      {"webmanifest", "application/manifest+json"},
      {"txt", "text/plain; charset=utf-8"},
      {"svg", "image/svg+xml"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"webp", "image/webp"},
      {"avif", "image/avif"},
      {"ico", "image/x-icon"},
      {"woff", "font/woff"},
      {"woff2", "font/woff2"},
      {"ttf", "font/ttf"},
      {"otf", "font/otf"},
      {"wasm", "application/wasm"},
  };
  // Only a dot in the last path segment starts an extension: "/a.b/c" has its dot before the last
  // slash, so it gets the default.
  size_t dot = path.rfind('.');
  size_t slash = path.rfind('/');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return "application/octet-stream";
  }
  // A trailing dot leaves an empty extension, which matches no entry.
  std::string_view extension = path.substr(dot + 1);
  for (const Type& type : kTypes) {
    // Lengths are checked first, so "js" never matches the start of "json".
    if (type.extension.size() != extension.size()) continue;
    bool same = true;
    for (size_t i = 0; i < extension.size(); ++i) {
      char c = extension[i];
      // Only ASCII letters are folded: "App.JS" yields "js" and matches, while other bytes compare
      // as they are.
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      same = same && c == type.extension[i];
    }
    if (same) return type.contentType;
  }
  return "application/octet-stream";
}

}  // namespace kelva
