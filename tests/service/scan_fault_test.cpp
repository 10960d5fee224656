// The scan lifecycle under faults: deep-scan paths that are no folder, and cancelling a scan of
// the real engine at every phase, twice over, and racing the end of the scan. The ending event
// follows the engine's outcome, and only a scan that ended done is recorded in the history.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/scan.h"
#include "service/app.h"
#include "service/history.h"
#include "tests/service/recording_support.h"
#include "tests/service/scan_support.h"

namespace kelva {
namespace {

using nlohmann::json;
using test::Event;

// Two equal files and one of another size in Desktop; "z.bin" is the last entry of the walk.
void makeTree(const test::TempHome& home) {
  test::writeFileOfSize(home.at("Desktop/a.bin"), 70000, 'a');
  test::writeFileOfSize(home.at("Desktop/a (1).bin"), 70000, 'a');
  test::writeFileOfSize(home.at("Desktop/z.bin"), 80000, 'z');
}

std::vector<std::string> endings(const std::vector<Event>& events) {
  std::vector<std::string> out;
  for (const Event& e : events) {
    if (e.name != "scan:progress") out.push_back(e.name);
  }
  return out;
}

size_t historySize() {
  Result<std::vector<ScanRecord>> history = loadHistory();
  EXPECT_TRUE(history) << history.error().message;
  return history ? history->size() : 0;
}

// A pipe, a socket or a link to nothing as the deep-scan path is refused at once, without
// opening anything (a pipe opened for reading would wait for a writer), and nothing starts.
TEST(ScanFault, ADeepScanOfAPipeASocketOrALinkToNothingIsRefused) {
  test::TempHome home;
  const std::string pipe = home.at("pipe"), socketPath = home.at("socket"),
                    dangling = home.at("dangling");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  std::filesystem::create_symlink(home.at("nowhere"), dangling);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  ASSERT_LT(socketPath.size(), sizeof addr.sun_path);
  socketPath.copy(addr.sun_path, socketPath.size());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  test::RecordingShell shell;
  test::RecordingDesktop desktop;
  int engineCalls = 0;
  App app(desktop, "v1",
          [&](std::stop_token, const std::vector<std::string>&, const Options&,
              const ProgressFunc&) -> Result<Report> {
            ++engineCalls;
            return Report{};
          });
  app.startup(&shell);
  const struct {
    std::string path;
    std::string error;
  } cases[] = {
      {pipe, pipe + " is not a folder"},
      {socketPath, socketPath + " is not a folder"},
      {dangling, "cannot open " + dangling + ": stat " + dangling + ": no such file or directory"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app.call("StartDeepScan", json::array({c.path, json::object()})).error, c.error);
  }
  ::close(sock);
  EXPECT_EQ(engineCalls, 0);
  EXPECT_TRUE(shell.titles().empty());
  EXPECT_TRUE(shell.events().empty());
}

enum class Phase { beforeWalk, duringWalk, betweenWalkAndHash, duringHash, afterEngine };

// The real engine, with CancelScan called twice at the given phase from the scan's own task.
TEST(CancelFault, ACancelAtEveryPhaseEndsCancelledUntilTheEngineHasReturned) {
  const struct {
    std::string name;
    Phase phase;
    std::string ending;
  } cases[] = {
      {"before the walk", Phase::beforeWalk, "scan:cancelled"},
      {"during the walk", Phase::duringWalk, "scan:cancelled"},
      {"between walk and hashing", Phase::betweenWalkAndHash, "scan:cancelled"},
      {"during hashing", Phase::duringHash, "scan:cancelled"},
      {"after the engine returned", Phase::afterEngine, "scan:done"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempHome home;
    makeTree(home);
    test::RecordingShell shell;
    test::RecordingDesktop desktop;
    std::promise<std::string> idPromise;
    std::shared_future<std::string> idFuture = idPromise.get_future().share();
    App* appPointer = nullptr;
    bool cancelled = true;  // nothing is cancelled during the first scan
    auto cancelTwice = [&] {
      if (std::exchange(cancelled, true)) return;
      EXPECT_FALSE(appPointer->CancelScan(idFuture.get()));
      EXPECT_FALSE(appPointer->CancelScan(idFuture.get()));
    };
    App app(
        desktop, "v1",
        [&](std::stop_token stop, const std::vector<std::string>& roots, const Options& opts,
            const ProgressFunc& progress) -> Result<Report> {
          if (c.phase == Phase::beforeWalk) cancelTwice();
          Result<Report> r = ScanPaths(
              stop, roots, opts,
              [&](const std::string& phase, int64_t done, int64_t total, const std::string& path) {
                progress(phase, done, total, path);
                if ((c.phase == Phase::duringWalk && phase == "scanning") ||
                    (c.phase == Phase::betweenWalkAndHash && path.ends_with("/z.bin")) ||
                    (c.phase == Phase::duringHash && phase == "hashing")) {
                  cancelTwice();
                }
              });
          if (c.phase == Phase::afterEngine) cancelTwice();
          return r;
        });
    appPointer = &app;
    app.startup(&shell);

    // A first scan leaves a result and one history record.
    ASSERT_EQ(test::runQuickScan(app, shell).name, "scan:done");
    ASSERT_EQ(historySize(), 1u);
    cancelled = false;

    const std::string id = test::callOk(app, "StartQuickScan", json::parse(R"([["Desktop"], {}])"));
    idPromise.set_value(id);
    std::optional<Event> ending = shell.waitForEnding(id);
    ASSERT_TRUE(ending);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(endings(shell.eventsOf(id)), std::vector<std::string>{c.ending});
    EXPECT_EQ(shell.eventsOf(id).back().name, c.ending);
    EXPECT_EQ(app.call("CancelScan", json::array({id})).error, "no running scan with that id");
    EXPECT_EQ(historySize(), c.ending == "scan:done" ? 2u : 1u);
    EXPECT_EQ(shell.titles().back(), c.ending == "scan:done" ? "kelva \u2014 Quick scan" : "kelva");
    // Whatever the ending, a result stands and its copy can be moved.
    auto moved = test::callOk(app, "MoveToTrash",
                              json::array({json::array({home.at("Desktop/a (1).bin")})}));
    EXPECT_EQ(moved["trashed"], 1);
    EXPECT_TRUE(moved["failed"].is_null()) << moved.dump();
  }
}

// Cancels from other threads racing the end of real scans: every scan ends with exactly one
// event, last, and is in the history exactly when that event is "scan:done".
TEST(CancelFaultConcurrency, RepeatedCancelsRacingTheEndOfRealScans) {
  test::TempHome home;
  makeTree(home);
  test::RecordingShell shell;
  test::RecordingDesktop desktop;
  App app(desktop, "v1");
  app.startup(&shell);
  size_t done = 0;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    const std::string id = test::callOk(app, "StartQuickScan", json::parse(R"([["Desktop"], {}])"));
    std::vector<std::thread> cancellers;
    for (int k = 0; k < 2; ++k) {
      cancellers.emplace_back([&] {
        for (int i = 0; i < 3; ++i) {
          std::optional<std::string> error = app.call("CancelScan", json::array({id})).error;
          if (error) {
            EXPECT_EQ(*error, "no running scan with that id");
          }
        }
      });
    }
    std::optional<Event> ending = shell.waitForEnding(id);
    for (std::thread& t : cancellers) t.join();
    ASSERT_TRUE(ending);
    const std::vector<Event> events = shell.eventsOf(id);
    ASSERT_EQ(endings(events).size(), 1u);
    EXPECT_EQ(events.back().name, ending->name);
    ASSERT_TRUE(ending->name == "scan:done" || ending->name == "scan:cancelled") << ending->name;
    if (ending->name == "scan:done") ++done;
    Result<std::vector<ScanRecord>> history = loadHistory();
    ASSERT_TRUE(history);
    EXPECT_EQ(history->size(), done);
    EXPECT_EQ(!history->empty() && history->front().id == id, ending->name == "scan:done");
  }
}

}  // namespace
}  // namespace kelva
