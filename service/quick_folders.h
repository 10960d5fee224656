// The quick-scan folders Desktop, Downloads and Documents in the home folder. Reads HOME and the
// status of the folders; shares nothing, safe from any thread.
#pragma once

#include <string>
#include <vector>

#include "engine/result.h"
#include "service/records.h"

namespace kelva {

// The three quick folders in their fixed order, each with whether it is a folder now (following
// symbolic links). Error: "$HOME is not defined".
Result<std::vector<QuickFolder>> listQuickFolders();

// The roots of a quick scan of names: the quick folders named exactly (case matters) that exist
// as folders, in the fixed order, each once. Other names are ignored. Error when none is left:
// "choose at least one of Desktop, Downloads or Documents", or "$HOME is not defined".
Result<std::vector<std::string>> quickScanRoots(const std::vector<std::string>& names);

}  // namespace kelva
