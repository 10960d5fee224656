#include "tests/service/recording_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kelva::test {

namespace fs = std::filesystem;

void RecordingShell::setWindowTitle(const std::string& title) {
  std::lock_guard lock(mu_);
  titles_.push_back(title);
}

void RecordingShell::emitEvent(const std::string& name, const nlohmann::ordered_json& payload) {
  // The timestamp is taken before the lock, as the event arrives.
  Event event{name, payload, std::chrono::steady_clock::now()};
  {
    std::lock_guard lock(mu_);
    events_.push_back(event);
  }
  // Notified after the lock is released, so a woken waiter can take it at once. onEvent also runs
  // without the lock, so a callback may call events() or titles() without deadlocking on the
  // non-recursive mutex.
  changed_.notify_all();
  if (onEvent) onEvent(event);
}

Result<std::string> RecordingShell::chooseFolder(const std::string& title) {
  std::lock_guard lock(mu_);
  chooseTitles.push_back(title);
  return chooseAnswer;
}

void RecordingShell::showAbout() {
  std::lock_guard lock(mu_);
  ++aboutCount;
}

std::vector<std::string> RecordingShell::titles() const {
  std::lock_guard lock(mu_);
  return titles_;
}

std::vector<Event> RecordingShell::events() const {
  std::lock_guard lock(mu_);
  return events_;
}

std::vector<Event> RecordingShell::eventsOf(const std::string& id) const {
  std::vector<Event> matching;
  // Iterates the copy returned by events(), so moving entries out leaves the recorded list alone;
  // an event without an id member compares as the empty string.
  for (Event& event : events()) {
    if (event.payload.value("id", "") == id) matching.push_back(std::move(event));
  }
  return matching;
}

std::optional<Event> RecordingShell::waitForEnding(const std::string& id) const {
  std::unique_lock lock(mu_);
  std::optional<Event> ending;
  // The predicate runs under the lock once up front and again on each wake, so an ending recorded
  // before the wait began is found at once. The first event for the id that is not scan:progress
  // counts as the ending.
  changed_.wait_for(lock, std::chrono::minutes(1), [&] {
    for (const Event& event : events_) {
      if (event.name != "scan:progress" && event.payload.value("id", "") == id) {
        ending = event;
        return true;
      }
    }
    return false;
  });
  return ending;
}

std::optional<std::string> RecordingDesktop::trashItem(const std::string& path) {
  std::lock_guard lock(mu_);
  // The path is recorded before any failure is returned, so trashed() lists failed attempts too.
  trashed_.push_back(path);
  if (auto failure = failures.find(path); failure != failures.end()) return failure->second;
  if (::unlink(path.c_str()) != 0) return "could not remove " + path;
  return std::nullopt;
}

void RecordingDesktop::revealItem(const std::string& path) {
  std::lock_guard lock(mu_);
  revealed_.push_back(path);
}

Result<std::vector<Volume>> RecordingDesktop::listVolumes() { return volumes; }

std::vector<std::string> RecordingDesktop::trashed() const {
  std::lock_guard lock(mu_);
  return trashed_;
}

std::vector<std::string> RecordingDesktop::revealed() const {
  std::lock_guard lock(mu_);
  return revealed_;
}

TempHome::TempHome() {
  std::string pattern = (fs::temp_directory_path() / "kelva-service-XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX in place and creates the folder, so path_ gets the final
  // name.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  // Kept so the destructor can put the old HOME back, or unset HOME if there was none.
  if (const char* home = std::getenv("HOME")) previousHome_ = home;
  ::setenv("HOME", path_.c_str(), 1);
}

TempHome::~TempHome() {
  if (previousHome_) {
    ::setenv("HOME", previousHome_->c_str(), 1);
  } else {
    ::unsetenv("HOME");
  }
  std::error_code ignored;
  // Tests make folders unreadable or read-only; give them back before removing.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // Owner permissions are added as each folder is reached, before increment descends into it, so
    // nested unreadable folders open in turn. Links are skipped, which leaves their targets alone.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(path_, ignored);
}

// Plain concatenation without cleanup, so at("notes.txt/x") gives a path through a file.
std::string TempHome::at(const std::string& rel) const { return path_ + "/" + rel; }

void writeFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path);
}

void writeFileOfSize(const std::string& path, int64_t size, char seed) {
  std::string bytes(size_t(size), '\0');
  // The % binds before +, so byte i is seed plus (i * 7) % 251. With seed s, bytes 0, 1 and 36 are
  // s, s + 7 and s + 1.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(seed + i * 7 % 251);
  writeFile(path, bytes);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool exists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a link whose target is gone still counts as existing.
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace kelva::test
