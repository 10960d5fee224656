// The application object: the twelve bound methods the page calls, the scan lifecycle, the
// current result and its known paths. One per process; every method may be called from any
// thread, concurrently with the others and with a running scan.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/progress.h"
#include "engine/report.h"
#include "engine/result.h"
#include "service/desktop.h"
#include "service/records.h"
#include "service/rows.h"
#include "service/shell.h"

namespace kelva {

// The outcome of one bound-method call: a JSON result (null for none) or the error text.
struct CallResult {
  nlohmann::ordered_json result;
  std::optional<std::string> error;
};

// The scan engine's entry point as the service calls it (ScanPaths unless a test supplies another).
using ScanEngine = std::function<Result<Report>(std::stop_token, const std::vector<std::string>&,
                                                const Options&, const ProgressFunc&)>;

// The scan that runs now. Owned by App while its task runs.
struct ActiveScan {
  std::string id;
  std::string mode;  // "quick" or "deep"
  std::vector<std::string> roots;
  std::function<void()> cancel;  // marks the scan's stop token; idempotent
};

class App {
 public:
  // desktop must outlive the App. Scans run the real engine.
  App(Desktop& desktop, std::string version);
  // As above, with scans run by engine (tests drive the lifecycle with it).
  App(Desktop& desktop, std::string version, ScanEngine engine);
  ~App();  // cancels a running scan and waits for its task

  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // The start-up hook: stores the shell; called once. Before it, titles and events are skipped.
  void startup(Shell* shell);

  // Runs the bound method named method with the JSON argument array args. Unknown methods and
  // arguments that do not fit give an error text naming the method; never throws.
  CallResult call(std::string_view method, const nlohmann::json& args);

  // The bound methods, as the method table calls them after decoding their arguments.

  // Checks path and starts a deep scan of it; returns the scan identifier at once.
  Result<std::string> StartDeepScan(const std::string& path, const ScanOptions& options);
  // Starts a quick scan of the named home folders; returns the scan identifier at once.
  Result<std::string> StartQuickScan(const std::vector<std::string>& names,
                                     const ScanOptions& options);
  // Cancels the running scan named id; "no running scan with that id" otherwise.
  Status CancelScan(const std::string& id);
  // The folder the user picked in the shell's chooser; "" when cancelled or without a shell.
  Result<std::string> ChooseDirectory();
  // Marks the welcome guide as done in settings.json.
  Status FinishOnboarding();
  // The version and the onboarded flag, read afresh. Never fails.
  AppInfo GetAppInfo();
  // The mounted volumes as the page lists them.
  Result<std::vector<DiskInfo>> ListDisks();
  // Desktop, Downloads and Documents in the home folder, whether they exist or not.
  Result<std::vector<QuickFolder>> ListQuickFolders();
  // The stored scan history, newest first (the page receives null when it is empty).
  Result<std::vector<ScanRecord>> ListScans();
  // Moves files of the current result to the Trash, each only while its path still names the
  // very file the scan found (same device and inode, a regular file, no link); every failure is a
  // line of the result.
  TrashResult MoveToTrash(const std::vector<std::string>& paths);
  // Shows a file of the current result in the file manager.
  Status RevealInFinder(const std::string& path);
  // Opens the About window. Never fails.
  void ShowAbout();

 private:
  Result<std::string> startScan(const std::string& mode, const std::vector<std::string>& roots,
                                const ScanOptions& options);
  void performScan(std::stop_source stop, const std::string& id, const std::string& mode,
                   const std::vector<std::string>& roots, const ScanOptions& options);
  Result<ScanResult> runScanSync(std::stop_token stop, const std::string& id,
                                 const std::string& mode, const std::vector<std::string>& roots,
                                 const ScanOptions& options);
  void setTitle(const std::string& mode, const std::vector<std::string>& roots);
  void resetTitle();
  void emit(const std::string& name, const nlohmann::ordered_json& payload);
  // Joins the tasks of ended scans, except the calling thread's own.
  void joinEndedTasks();

  Desktop& desktop_;
  const std::string version_;
  const ScanEngine engine_;

  std::atomic<Shell*> ctx{nullptr};  // written once by startup
  std::mutex mu;                     // guards active, current and known
  std::unique_ptr<ActiveScan> active;
  std::optional<ScanRecord> current;
  KnownPaths known;

  std::mutex tasksMu;  // guards tasks
  std::vector<std::jthread> tasks;
};

}  // namespace kelva
