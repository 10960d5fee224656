// settings.json: whether the user has been through the welcome guide. Read and rewritten whole
// by each operation, never cached; writes take turns, and each replacement is atomic. Touches
// the disk; safe from any thread.
#pragma once

#include <string>

#include "engine/result.h"

namespace kelva {

struct Settings {
  bool Onboarded = false;
};

// HOME/.config/kelva/settings.json, or "$HOME is not defined".
Result<std::string> settingsPath();

// The stored settings; a missing, unreadable or malformed file reads as not onboarded.
Settings loadSettings();

// Writes settings as "{\n  \"onboarded\": true\n}" (no final line feed) through a temporary file.
Status saveSettings(const Settings& settings);

}  // namespace kelva
