/*
 * Creates a private HOME under the system temporary folder during static initialization, before
 * main, and removes it at process exit. It also clears the XDG, runtime-folder and session-bus
 * variables, so GLib derives everything from that HOME.
 */
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/platform/temp_home.h"

namespace kelva::test {
namespace {

class TemporaryHome {
 public:
  TemporaryHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kelva-home-XXXXXX").string();
    // Failure aborts, since no test can run without its home.
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    path_ = pattern;
    setenv("HOME", path_.c_str(), 1);
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                             "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"}) {
      unsetenv(name);
    }
  }
  ~TemporaryHome() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

const TemporaryHome home;

}  // namespace

const std::string& temporaryHome() { return home.path(); }

}  // namespace kelva::test
