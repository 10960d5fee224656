#include "tests/platform/folder_recorder.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/platform/temp_home.h"

namespace kelva::test {

namespace fs = std::filesystem;

namespace {

fs::path recordFile() { return fs::path(temporaryHome()) / "opened-folders"; }

}  // namespace

void installFolderRecorder() {
  const fs::path home = temporaryHome();
  const fs::path recorder = home / "record-folder";
  // "$1" is quoted and printed with printf '%s\n', so a folder name holding shell syntax is
  // written as data and never run.
  std::ofstream(recorder) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + recordFile().string() +
                                 "'\n";
  fs::permissions(recorder, fs::perms::owner_all);
  fs::create_directories(home / ".local/share/applications");
  std::ofstream(home / ".local/share/applications/kelva-test-folders.desktop")
      << "[Desktop Entry]\nType=Application\nName=Folder recorder\nExec=" << recorder.string()
      << " %f\nMimeType=inode/directory;\nNoDisplay=true\n";
  fs::create_directories(home / ".config");
  std::ofstream(home / ".config/mimeapps.list")
      << "[Default Applications]\ninode/directory=kelva-test-folders.desktop\n";
  // Removed last, so records from an earlier install are forgotten.
  fs::remove(recordFile());
}

std::vector<std::string> openedFolders() {
  std::vector<std::string> lines;
  std::ifstream in(recordFile());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> waitForOpenedFolders() {
  // 400 polls of 50 ms give the 20 s limit; an empty result means the handler never ran.
  for (int i = 0; i < 400 && openedFolders().empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return openedFolders();
}

}  // namespace kelva::test
