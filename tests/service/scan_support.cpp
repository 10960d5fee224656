/*
 * Builds prepared reports and fake scan engines so service tests can run the scan lifecycle
 * without the real walk. reportOf turns path and size lists into groups, and returning wraps such
 * a report in an engine that re-measures each file's device and inode on every call. Gate holds
 * engine threads until the test opens it or the scan's stop token fires. callOk and runQuickScan
 * drive the method table and wait on the shell for a scan's ending event.
 */
#include "tests/service/scan_support.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace kelva::test {

// Each group must hold at least one file, because the keeper is read with front(). Example:
// {{a,5},{b,5}} and {{c,3}} give group 0 with checksum "checksum-0", keeper a, b to delete and
// size 5, then group 1 with "checksum-1", keeper c and nothing to delete.
Report reportOf(const std::vector<std::vector<std::pair<std::string, int64_t>>>& groups) {
  Report report;
  int n = 0;
  for (const auto& files : groups) {
    Group group;
    group.Checksum = "checksum-" + std::to_string(n++);
    for (const auto& [path, size] : files) {
      auto file = std::make_shared<FileInfo>();
      file->Path = path;
      file->Size = size;
      file->Checksum = group.Checksum;
      group.Files.push_back(file);
    }
    group.Keep = group.Files.front();
    group.Size = group.Keep->Size;
    group.Delete.assign(group.Files.begin() + 1, group.Files.end());
    report.Groups.push_back(std::move(group));
  }
  // Every file counts, keepers included, so the example above gives FilesScanned 3.
  report.FilesScanned = 0;
  for (const Group& g : report.Groups) report.FilesScanned += int64_t(g.Files.size());
  return report;
}

// The report is captured by value, so every call starts again from the same prepared report.
ScanEngine returning(Report report) {
  return [report](std::stop_token, const std::vector<std::string>& roots, const Options&,
                  const ProgressFunc& progress) -> Result<Report> {
    // roots must not be empty; the single progress report is sent only when a callback was given.
    if (progress) progress("scanning", 0, 0, roots.front() + "/first");
    Report copy = report;
    // Fresh files (scans may run at once) with the identity the walk would measure now; 0 for a
    // file that is not there.
    for (Group& group : copy.Groups) {
      // Keep, Delete, Ambiguous and Aliases share the FileInfo objects held in Files, so this map
      // from old object to fresh copy lets them be repointed. A file listed there but missing from
      // Files makes at() throw.
      std::map<const FileInfo*, FileRef> measured;
      for (FileRef& file : group.Files) {
        auto fresh = std::make_shared<FileInfo>(*file);
        struct stat st;
        // lstat measures a link itself and not what it points to.
        const bool found = ::lstat(fresh->Path.c_str(), &st) == 0;
        fresh->dev = found ? static_cast<uint64_t>(st.st_dev) : 0;
        fresh->ino = found ? static_cast<uint64_t>(st.st_ino) : 0;
        measured[file.get()] = fresh;
        file = fresh;
      }
      // Empty slots, such as a group with no keeper, stay empty.
      auto swap = [&](FileRef& file) {
        if (file) file = measured.at(file.get());
      };
      swap(group.Keep);
      for (auto* list : {&group.Delete, &group.Ambiguous, &group.Aliases}) {
        for (FileRef& file : *list) swap(file);
      }
    }
    // The call's roots replace whatever roots the prepared report held.
    copy.Roots = roots;
    copy.Root = roots.front();
    return copy;
  };
}

// The entry is counted and announced before waiting, so waitEntered sees an engine as soon as it
// reaches the gate. The stop-aware wait returns the predicate, which is false when a stop request
// came first.
bool Gate::wait(std::stop_token stop) {
  std::unique_lock lock(mu_);
  ++entered_;
  changed_.notify_all();
  return changed_.wait(lock, stop, [&] { return opened_; });
}

// entered_ never goes down, so count is a total over the gate's whole life.
void Gate::waitEntered(int count) {
  std::unique_lock lock(mu_);
  changed_.wait(lock, [&] { return entered_ >= count; });
}

// The flag changes under the lock and every waiter is woken after the lock is released.
void Gate::open() {
  {
    std::lock_guard lock(mu_);
    opened_ = true;
  }
  changed_.notify_all();
}

// Nothing is notified, because waiters only care about the gate opening.
void Gate::close() {
  std::lock_guard lock(mu_);
  opened_ = false;
}

// The result is returned even after a failed call, so callers should not rely on it when the test
// has already failed.
nlohmann::ordered_json callOk(App& app, const std::string& method, const nlohmann::json& args) {
  CallResult r = app.call(method, args);
  EXPECT_FALSE(r.error) << method << ": " << r.error.value_or("");
  return r.result;
}

// If the start fails, a default Event comes back, whose empty name fails any check for
// "scan:done".
Event runQuickScan(App& app, RecordingShell& shell) {
  CallResult started = app.call("StartQuickScan", nlohmann::json::parse(R"([["Desktop"], {}])"));
  EXPECT_FALSE(started.error) << started.error.value_or("");
  if (started.error) return {};
  std::optional<Event> ending = shell.waitForEnding(started.result.get<std::string>());
  EXPECT_TRUE(ending) << "no ending event";
  return ending.value_or(Event{});
}

}  // namespace kelva::test
