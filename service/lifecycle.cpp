// The scan lifecycle of App: the start methods and their checks, one scan at a time, the
// background task with its throttled progress, cancellation and the one ending event.
#include "service/lifecycle.h"

#include <sys/stat.h>

#include <cerrno>
#include <exception>

#include "engine/paths.h"
#include "engine/system_error.h"
#include "service/app.h"
#include "service/history.h"
#include "service/home.h"
#include "service/progress_throttle.h"
#include "service/quick_folders.h"
#include "service/rows.h"

namespace kelva {

// The id is "scan-" followed by the system clock's nanoseconds since the epoch; nothing checks it
// against earlier ids.
std::string newScanID() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return "scan-" +
         std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

// Deep scans name their first root, shortened by tildePath; any other mode gets the quick-scan
// title.
std::string scanTitle(const std::string& mode, const std::vector<std::string>& roots) {
  if (mode == "deep") {
    return "kelva \u2014 Deep scan \u2014 " + (roots.empty() ? "" : tildePath(roots.front()));
  }
  return "kelva \u2014 Quick scan";
}

// Scans always recurse and leave out files under 65536 bytes (64 KiB); only the four skip flags
// come from the page.
Options engineOptions(const ScanOptions& options) {
  Options opts;
  opts.Recursive = true;
  opts.MinSize = 65536;
  opts.SkipHidden = options.skipHidden;
  opts.SkipDevFolders = options.skipDevFolders;
  opts.SkipSystem = options.skipSystem;
  opts.SkipCloudOnly = options.skipCloudOnly;
  return opts;
}

bool isBlank(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    // '\t' through '\r' covers tab, line feed, vertical tab, form feed and carriage return.
    if (c == ' ' || (c >= '\t' && c <= '\r')) {
      ++i;
      continue;
    }
    // The white space outside ASCII, in UTF-8: NEL, NO-BREAK SPACE, OGHAM SPACE MARK, the
    // spaces U+2000..U+200A, LINE and PARAGRAPH SEPARATOR, U+202F, U+205F and U+3000.
    const std::string_view rest = std::string_view(text).substr(i);
    auto starts = [&](std::string_view prefix) { return rest.starts_with(prefix); };
    if (starts("\xC2\x85") || starts("\xC2\xA0")) {
      i += 2;
    } else if (starts("\xE1\x9A\x80") || starts("\xE2\x80\xA8") || starts("\xE2\x80\xA9") ||
               starts("\xE2\x80\xAF") || starts("\xE2\x81\x9F") || starts("\xE3\x80\x80") ||
               (rest.size() >= 3 && starts("\xE2\x80") &&
                static_cast<unsigned char>(rest[2]) >= 0x80 &&
                static_cast<unsigned char>(rest[2]) <= 0x8A)) {
      i += 3;
    } else {
      // Any other byte, including one from an invalid UTF-8 sequence, makes the text not blank;
      // empty text counts as blank.
      return false;
    }
  }
  return true;
}

Result<std::string> App::StartDeepScan(const std::string& path, const ScanOptions& options) {
  // Blank includes empty, so both "" and "  " are rejected before any system call.
  if (isBlank(path)) return Error{"no location selected"};
  // A NUL byte would cut the path short at every system call: the scan would be of another folder.
  const bool cut = path.find('\0') != std::string::npos;
  struct stat st;
  if (cut || ::stat(path.c_str(), &st) != 0) {
    // A path cut by a NUL byte reports EINVAL without touching the disk.
    const int err = cut ? EINVAL : errno;
    return Error{"cannot open " + path + ": stat " + path + ": " + systemErrorText(err)};
  }
  // stat follows links, so a link to a folder passes and the folder it names is scanned.
  if (!S_ISDIR(st.st_mode)) return Error{path + " is not a folder"};
  return startScan("deep", {path}, options);
}

Result<std::string> App::StartQuickScan(const std::vector<std::string>& names,
                                        const ScanOptions& options) {
  Result<std::vector<std::string>> roots = quickScanRoots(names);
  // Any error from quickScanRoots is returned unchanged, and no scan starts.
  if (!roots) return roots.error();
  return startScan("quick", roots.value(), options);
}

Status App::CancelScan(const std::string& id) {
  std::lock_guard lock(mu);
  // A missing scan and a different id give the same error, so a stale id from an ended scan cannot
  // cancel a newer one.
  if (!active || active->id != id) return Error{"no running scan with that id"};
  // This only requests the stop; the scan ends, clears active and sends its event on its own task.
  active->cancel();
  return std::nullopt;
}

Result<std::string> App::startScan(const std::string& mode, const std::vector<std::string>& roots,
                                   const ScanOptions& options) {
  std::stop_source stop;
  std::string id;
  {
    std::lock_guard lock(mu);
    // Checking and setting active under one lock stops two concurrent starts from both running.
    if (active) return Error{"a scan is already running"};
    id = newScanID();
    // The lambda holds a copy of stop that shares its state with the task's copy, so cancel
    // reaches the token the engine checks.
    active = std::make_unique<ActiveScan>(
        ActiveScan{id, mode, roots, [stop]() mutable { stop.request_stop(); }});
  }
  // The previous scan's task has cleared active and at most still announces its ending; let it
  // finish, so its title and events come before this scan's.
  joinEndedTasks();
  // The title is set before the task exists, so the task's resetTitle on failure or cancellation
  // always comes after it.
  setTitle(mode, roots);
  std::lock_guard lock(tasksMu);
  // tasksMu is held while the thread is created, so joinEndedTasks and the destructor see the task
  // only once it exists.
  tasks.emplace_back(
      [this, stop, id, mode, roots, options] { performScan(stop, id, mode, roots, options); });
  return id;
}

void App::joinEndedTasks() {
  std::vector<std::jthread> ended;
  {
    std::lock_guard lock(tasksMu);
    for (auto it = tasks.begin(); it != tasks.end();) {
      // A start made from within an ending event runs on that scan's own task.
      if (it->get_id() == std::this_thread::get_id()) {
        ++it;
        continue;
      }
      // Every other task is taken. Because this start has already set active, any other task has
      // cleared it and is at most sending its ending event.
      ended.push_back(std::move(*it));
      it = tasks.erase(it);
    }
  }
  // The joins run outside tasksMu, so a task being joined never waits on a lock held by its
  // joiner.
  for (std::jthread& task : ended) task.join();
}

void App::performScan(std::stop_source stop, const std::string& id, const std::string& mode,
                      const std::vector<std::string>& roots, const ScanOptions& options) {
  // Whatever happens inside, the scan still ends with exactly one event.
  const Result<ScanResult> result = [&]() -> Result<ScanResult> {
    try {
      return runScanSync(stop.get_token(), id, mode, roots, options);
    } catch (const std::exception& e) {
      return Error{e.what()};
    }
  }();
  {
    std::lock_guard lock(mu);
    // Clearing active before the event lets a handler of that event start the next scan.
    if (active && active->id == id) active.reset();
  }
  // A finished result counts as done even when a stop came late, and the scan title set by
  // startScan stays.
  if (result) {
    emit("scan:done", {{"id", id}, {"result", toJson(result.value())}});
  } else if (stop.stop_requested()) {
    resetTitle();
    emit("scan:cancelled", {{"id", id}});
  } else {
    resetTitle();
    emit("scan:failed", {{"id", id}, {"message", result.error().message}});
  }
}

Result<ScanResult> App::runScanSync(std::stop_token stop, const std::string& id,
                                    const std::string& mode, const std::vector<std::string>& roots,
                                    const ScanOptions& options) {
  ProgressThrottle throttle(kProgressInterval);
  const ProgressFunc progress = [&](const std::string& phase, int64_t done, int64_t total,
                                    const std::string& path) {
    // admit decides from the phase, the counts and the time which progress calls become events;
    // the others are dropped.
    if (!throttle.admit(phase, done, total, ProgressThrottle::Clock::now())) return;
    emit(
        "scan:progress",
        {{"id", id}, {"phase", phase}, {"done", done}, {"total", total}, {"name", baseName(path)}});
  };
  Result<Report> report = engine_(stop, roots, engineOptions(options), progress);
  // The engine's error is returned as it is; performScan decides whether it was a cancellation.
  if (!report) return report.error();

  ScanRows rows = buildRows(report.value(), id, mode, roots);
  Result<ScanRecord> record = recordScan(historyRecord(rows.result));
  // A failed history write fails the whole scan, and current and known keep the previous scan's
  // values.
  if (!record) return record.error();
  {
    std::lock_guard lock(mu);
    // current and known change together under mu, so a reader holding mu never sees one scan's
    // record with another scan's paths.
    current = std::move(record).value();
    known = std::move(rows.known);
  }
  return std::move(rows.result);
}

void App::setTitle(const std::string& mode, const std::vector<std::string>& roots) {
  if (Shell* shell = ctx.load(std::memory_order_acquire)) {
    shell->setWindowTitle(scanTitle(mode, roots));
  }
}

void App::resetTitle() {
  // Restores the bare name; here it is called only when a scan did not finish.
  if (Shell* shell = ctx.load(std::memory_order_acquire)) shell->setWindowTitle("kelva");
}

void App::emit(const std::string& name, const nlohmann::ordered_json& payload) {
  // Without a shell, events are dropped, not queued.
  if (Shell* shell = ctx.load(std::memory_order_acquire)) shell->emitEvent(name, payload);
}

}  // namespace kelva
