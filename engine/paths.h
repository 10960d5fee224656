// Lexical path helpers on "/"-separated text. Nothing here touches the disk.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelva {

// The shortest equivalent path: no doubled or trailing "/", no "." elements, ".." folded where
// possible. "" becomes ".".
std::string cleanPath(std::string_view path);

// dir and name joined with one "/", cleaned.
std::string joinPath(std::string_view dir, std::string_view name);

// The last element after trailing "/" are removed; "/" for "/", "." for "".
std::string baseName(std::string_view path);

// Everything but the last element, cleaned; "." when there is no folder part.
std::string dirName(std::string_view path);

// target relative to base, both cleaned first, lexically; nullopt when one is absolute and the
// other is not. May begin with "..".
std::optional<std::string> relPath(std::string_view base, std::string_view target);

}  // namespace kelva
