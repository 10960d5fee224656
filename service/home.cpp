/*
 * Derives the home and config folders from HOME on every call, each layer adding one path element
 * to the layer below and passing its error up. Paths under home are shortened to a "~" form by
 * comparing strings alone.
 */
#include "service/home.h"

#include <cstdlib>

#include "engine/paths.h"

namespace kelva {

Result<std::string> homeFolder() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return Error{"$HOME is not defined"};
  return cleanPath(home);
}

Result<std::string> configFolder() {
  Result<std::string> home = homeFolder();
  if (!home) return home.error();
  return joinPath(home.value(), ".config");
}

Result<std::string> appConfigFolder() {
  Result<std::string> config = configFolder();
  if (!config) return config.error();
  return joinPath(config.value(), "kelva");
}

std::string tildePath(const std::string& path) {
  Result<std::string> home = homeFolder();
  if (!home) return path;
  const std::string& prefix = home.value();
  if (path.compare(0, prefix.size(), prefix) != 0) return path;
  if (path.size() == prefix.size()) return "~";
  // The root as home would shorten every absolute path; only "/" itself becomes "~".
  if (prefix == "/") return path;
  // Example: with home /home/al and path /home/al/x, the character after the prefix is '/', so the
  // result is ~/x.
  if (path[prefix.size()] != '/') return path;
  return "~" + path.substr(prefix.size());
}

}  // namespace kelva
