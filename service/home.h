// The home folder and the application's configuration folder, found from HOME afresh on every
// call (nothing is cached, so a changed HOME takes effect at once). Safe from any thread as long
// as nobody changes the environment meanwhile.
#pragma once

#include <string>

#include "engine/result.h"

namespace kelva {

// HOME, cleaned; "$HOME is not defined" when it is unset or empty.
Result<std::string> homeFolder();

// The user's configuration folder: HOME/.config.
Result<std::string> configFolder();

// The folder holding settings.json and history.json: HOME/.config/kelva.
Result<std::string> appConfigFolder();

// path with a leading home folder replaced by "~" ("~" for the home folder itself,
// "~/Pictures" for a folder in it). Only whole path elements match, so the home /home/al does
// not shorten /home/alice. Unchanged when HOME is not defined. Does not touch the disk.
std::string tildePath(const std::string& path);

}  // namespace kelva
