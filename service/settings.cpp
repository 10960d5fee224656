/*
 * Keeps the onboarded flag in settings.json in the app's config folder. loadSettings parses the
 * file leniently and falls back to default Settings on any failure; saveSettings writes the flag
 * as fixed text and replaces the file while holding saveMu.
 */
#include "service/settings.h"

#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/paths.h"
#include "service/file_io.h"
#include "service/home.h"

namespace kelva {

namespace {

// Two writers sharing settings.json.tmp could rename it from under each other; one at a time.
std::mutex saveMu;

}  // namespace

Result<std::string> settingsPath() {
  Result<std::string> folder = appConfigFolder();
  if (!folder) return folder.error();
  return joinPath(folder.value(), "settings.json");
}

Settings loadSettings() {
  Settings settings;
  Result<std::string> path = settingsPath();
  if (!path) return settings;
  FileContent content = readWholeFile(path.value());
  if (content.err != 0 || content.notRegular) return settings;
  // Without exceptions, malformed text parses to a discarded value, which fails the is_object
  // check, so a corrupt file reads as not onboarded.
  const auto json = nlohmann::json::parse(content.bytes, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) return settings;
  auto onboarded = json.find("onboarded");
  if (onboarded != json.end() && onboarded->is_boolean()) {
    settings.Onboarded = onboarded->get<bool>();
  }
  return settings;
}

Status saveSettings(const Settings& settings) {
  Result<std::string> path = settingsPath();
  if (!path) return path.error();
  const std::string text =
      std::string("{\n  \"onboarded\": ") + (settings.Onboarded ? "true" : "false") + "\n}";
  std::lock_guard lock(saveMu);
  return replaceFile(path.value(), text);
}

}  // namespace kelva
