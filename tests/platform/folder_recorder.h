// The default folder handler of the platform tests' temporary HOME: a small program that records
// each folder it is started with, one a line. GIO starts it when a reveal falls back to opening
// the folder; no file manager runs here.
#pragma once

#include <string>
#include <vector>

namespace kelva::test {

// Installs the recorder as the handler of folders (inode/directory) under the temporary HOME and
// forgets what it recorded before.
void installFolderRecorder();

// The folders recorded so far, in order.
std::vector<std::string> openedFolders();

// Waits (at most 20 s) for a first folder, since GIO starts the handler as a process of its own.
std::vector<std::string> waitForOpenedFolders();

}  // namespace kelva::test
