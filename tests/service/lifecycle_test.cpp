/*
 * Tests the scan lifecycle of App as seen from the call interface: starting quick and deep scans,
 * the events each scan sends to the shell, the window titles it sets, cancelling, engine and
 * history failures, and races between start, cancel, the engine's end and destruction. Most tests
 * pass App an engine lambda in place of the real scan, so a scan can be held at a Gate, made to
 * fail, or made to flood progress reports. Events and titles reach the recording shell only after
 * startup(&shell), so nearly every test calls it before its first start. Each TEST_F gets a fresh
 * temporary home, recording shell and recording desktop from the fixture.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <regex>
#include <thread>

#include "service/app.h"
#include "service/lifecycle.h"
#include "service/progress_throttle.h"
#include "tests/service/recording_support.h"
#include "tests/service/scan_support.h"

namespace kelva {
namespace {

using nlohmann::json;
using test::Event;
using test::Gate;

// Parses the JSON text of a call's argument array, so raw strings can be written in place of
// nested json builders.
json args(const std::string& text) { return json::parse(text); }

// Keeps only the event names, so whole sequences can be compared as string vectors.
std::vector<std::string> names(const std::vector<Event>& events) {
  std::vector<std::string> out;
  for (const Event& e : events) out.push_back(e.name);
  return out;
}

// Checks the event order of one scan: progress events, then exactly one ending event, last.
void expectOneEndingLast(const std::vector<Event>& events, const std::string& ending) {
  // An empty list fails here and returns from the helper, so back() below is never reached with no
  // events.
  ASSERT_FALSE(events.empty());
  // Every event but the last must be progress; i + 1 < size stops one short of the ending event.
  for (size_t i = 0; i + 1 < events.size(); ++i) {
    EXPECT_EQ(events[i].name, "scan:progress") << i;
  }
  EXPECT_EQ(events.back().name, ending);
}

// Two files of equal content in Desktop and one more in Documents, all above the size limit.
void makeDuplicates(const test::TempHome& home) {
  // 70000 bytes is above the 65536-byte MinSize from the default options, and the three 'a' files
  // share size and content, so they form one group of three. other.bin differs in size and has no
  // twin, but is still counted as scanned.
  test::writeFileOfSize(home.at("Desktop/report.pdf"), 70000, 'a');
  test::writeFileOfSize(home.at("Desktop/report (1).pdf"), 70000, 'a');
  test::writeFileOfSize(home.at("Documents/report copy.pdf"), 70000, 'a');
  test::writeFileOfSize(home.at("Documents/other.bin"), 80000, 'b');
}

// App objects are declared inside the test bodies, so each is destroyed before the shell and
// desktop it was given, and any event it sends while being destroyed still has a shell to reach.
struct LifecycleTest : ::testing::Test {
  test::TempHome home;
  test::RecordingShell shell;
  test::RecordingDesktop desktop;
};

TEST_F(LifecycleTest, AQuickScanSendsProgressThenDoneAndKeepsItsTitle) {
  makeDuplicates(home);
  App app(desktop, "v1");
  app.startup(&shell);
  // Roots are given as Documents then Desktop; the result below lists Desktop first, so the order
  // of the call is not kept.
  CallResult started = app.call("StartQuickScan", args(R"([["Documents", "Desktop"], {}])"));
  ASSERT_FALSE(started.error) << *started.error;
  const std::string id = started.result.get<std::string>();
  // The id is "scan-" followed by 19 digits, the first of them nonzero.
  EXPECT_TRUE(std::regex_match(id, std::regex("scan-[1-9][0-9]{18}"))) << id;
  ASSERT_TRUE(shell.waitForEnding(id));

  const std::vector<Event> events = shell.eventsOf(id);
  expectOneEndingLast(events, "scan:done");
  // The shell holds no event with another id, so every event of this run belongs to the scan.
  EXPECT_EQ(shell.events().size(), events.size());
  // The first report always gets through; hashing always ends with done == total.
  EXPECT_EQ(events.front().payload["phase"], "scanning");
  // The event just before the ending one; with three files hashed, the last report has done ==
  // total == 3.
  const json& lastProgress = events[events.size() - 2].payload;
  EXPECT_EQ(lastProgress["phase"], "hashing");
  EXPECT_EQ(lastProgress["done"], 3);
  EXPECT_EQ(lastProgress["total"], 3);
  // Collects the keys in iteration order, which checks that the payload keeps its insertion order
  // and not just its contents.
  std::vector<std::string> keys;
  for (auto it = events.front().payload.begin(); it != events.front().payload.end(); ++it) {
    keys.push_back(it.key());
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "phase", "done", "total", "name"}));

  const json& result = events.back().payload["result"];
  EXPECT_EQ(result["id"], id);
  EXPECT_EQ(result["mode"], "quick");
  EXPECT_EQ(result["roots"], json({home.at("Desktop"), home.at("Documents")}));
  EXPECT_EQ(result["groupsTotal"], 1);
  // Four files were read, but only the three equal reports are grouped, so one group in all.
  EXPECT_EQ(result["filesScanned"], 4);
  // With no warnings the field is null, not an empty array.
  EXPECT_TRUE(result["warnings"].is_null());
  // A quick scan's title has no path, and a scan that ends done leaves its title in place instead
  // of resetting it.
  EXPECT_EQ(shell.titles(), std::vector<std::string>{"kelva \u2014 Quick scan"});
}

TEST_F(LifecycleTest, ADeepScanTitleShowsHomeAsTilde) {
  std::filesystem::create_directories(home.at("Pictures"));
  // A sibling of home whose path starts with the home path as text; its title must show it in
  // full, not as "~-outside", so the home match has to stop at a folder boundary.
  const std::string outside = home.path() + "-outside";
  std::filesystem::create_directories(outside);
  App app(desktop, "v1");
  app.startup(&shell);
  // Three roots: home itself, a folder under it, and one outside it, each scanned to its end
  // before the next starts.
  for (const std::string& root : {home.path(), home.at("Pictures"), outside}) {
    CallResult started = app.call("StartDeepScan", json::array({root, json::object()}));
    ASSERT_FALSE(started.error) << *started.error;
    std::optional<Event> ending = shell.waitForEnding(started.result.get<std::string>());
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->name, "scan:done");
  }
  std::filesystem::remove_all(outside);
  EXPECT_EQ(shell.titles(), (std::vector<std::string>{"kelva \u2014 Deep scan \u2014 ~",
                                                      "kelva \u2014 Deep scan \u2014 ~/Pictures",
                                                      "kelva \u2014 Deep scan \u2014 " + outside}));
}

TEST_F(LifecycleTest, ADeepScanOfALinkToAFolderScansTheLinkPath) {
  std::filesystem::create_directories(home.at("real"));
  // symlink returns 0 on success; the link points at a real folder inside home.
  ASSERT_EQ(::symlink(home.at("real").c_str(), home.at("link").c_str()), 0);
  App app(desktop, "v1");
  app.startup(&shell);
  CallResult started = app.call("StartDeepScan", json::array({home.at("link"), json::object()}));
  ASSERT_FALSE(started.error) << *started.error;
  std::optional<Event> ending = shell.waitForEnding(started.result.get<std::string>());
  ASSERT_TRUE(ending);
  // The result keeps the link path as given instead of the path it points to.
  EXPECT_EQ(ending->payload["result"]["roots"], json::array({home.at("link")}));
}

TEST_F(LifecycleTest, CancellingARunningScanEndsItCancelledAndResetsTheTitle) {
  std::filesystem::create_directories(home.at("Desktop"));
  Gate gate;
  // The engine blocks at the gate; a false result from gate.wait is taken as a stop request and
  // turned into the cancelled error.
  App app(desktop, "v1",
          [&](std::stop_token stop, const std::vector<std::string>&, const Options&,
              const ProgressFunc&) -> Result<Report> {
            if (!gate.wait(stop)) return cancelledError();
            return Report{};
          });
  app.startup(&shell);
  const std::string id = test::callOk(app, "StartQuickScan", args(R"([["Desktop"], {}])"));
  // Waits until the engine is inside the gate, so the second start below meets a scan that is
  // surely running.
  gate.waitEntered();
  // A second start while the scan runs, and again while it is being cancelled, changes nothing.
  EXPECT_EQ(app.call("StartDeepScan", json::array({home.path(), json::object()})).error,
            "a scan is already running");
  // A well-formed id that was never issued is refused without touching the running scan.
  EXPECT_EQ(app.call("CancelScan", json::array({"scan-1"})).error, "no running scan with that id");
  test::callOk(app, "CancelScan", json::array({id}));
  // A second cancel while the first is still being carried out also succeeds.
  test::callOk(app, "CancelScan", json::array({id}));
  std::optional<Event> ending = shell.waitForEnding(id);
  ASSERT_TRUE(ending);
  EXPECT_EQ(ending->name, "scan:cancelled");
  // A cancelled ending carries only the id.
  EXPECT_EQ(ending->payload, nlohmann::ordered_json({{"id", id}}));
  // No progress event, as this engine never calls progress.
  EXPECT_EQ(names(shell.eventsOf(id)), std::vector<std::string>{"scan:cancelled"});
  // The title is set on start and reset to "kelva" when the scan ends cancelled.
  EXPECT_EQ(shell.titles(), (std::vector<std::string>{"kelva \u2014 Quick scan", "kelva"}));
  EXPECT_EQ(app.call("CancelScan", json::array({id})).error, "no running scan with that id");
  // A cancelled scan leaves no history file behind.
  EXPECT_FALSE(test::exists(home.historyFile()));
}

TEST_F(LifecycleTest, ACancelAfterTheEngineReturnedStillEndsDone) {
  std::filesystem::create_directories(home.at("Desktop"));
  std::promise<std::string> idPromise;
  std::shared_future<std::string> idFuture = idPromise.get_future().share();
  // The engine lambda is built before App exists, so it reaches App through this pointer, which is
  // set before any scan can start.
  App* appPointer = nullptr;
  App app(desktop, "v1",
          [&](std::stop_token, const std::vector<std::string>&, const Options&,
              const ProgressFunc&) -> Result<Report> {
            // The engine has its report; the user cancels before the task announces it.
            EXPECT_FALSE(appPointer->CancelScan(idFuture.get()));
            return Report{};
          });
  appPointer = &app;
  app.startup(&shell);
  const std::string id = test::callOk(app, "StartQuickScan", args(R"([["Desktop"], {}])"));
  idPromise.set_value(id);
  std::optional<Event> ending = shell.waitForEnding(id);
  ASSERT_TRUE(ending);
  EXPECT_EQ(ending->name, "scan:done");
  // The late cancel changes nothing: the scan ends done and its title is not reset.
  EXPECT_EQ(shell.titles(), std::vector<std::string>{"kelva \u2014 Quick scan"});
}

TEST_F(LifecycleTest, AnEngineErrorEndsFailedWithItsText) {
  std::filesystem::create_directories(home.at("Desktop"));
  App app(desktop, "v1",
          [](std::stop_token, const std::vector<std::string>&, const Options&,
             const ProgressFunc& progress) -> Result<Report> {
            // The first report is always admitted, and its event carries only the last part of the
            // path as the name.
            progress("scanning", 0, 0, "/x/y/first.bin");
            // The engine's error text becomes the failed event's message unchanged.
            return Error{"error reading directory: /x: permission denied"};
          });
  app.startup(&shell);
  const std::string id = test::callOk(app, "StartQuickScan", args(R"([["Desktop"], {}])"));
  ASSERT_TRUE(shell.waitForEnding(id));
  const std::vector<Event> events = shell.eventsOf(id);
  EXPECT_EQ(names(events), (std::vector<std::string>{"scan:progress", "scan:failed"}));
  EXPECT_EQ(
      events[0].payload,
      nlohmann::ordered_json(
          {{"id", id}, {"phase", "scanning"}, {"done", 0}, {"total", 0}, {"name", "first.bin"}}));
  EXPECT_EQ(events[1].payload,
            nlohmann::ordered_json(
                {{"id", id}, {"message", "error reading directory: /x: permission denied"}}));
  // A failed scan resets the title to "kelva", as a cancelled one does.
  EXPECT_EQ(shell.titles(), (std::vector<std::string>{"kelva \u2014 Quick scan", "kelva"}));
}

TEST_F(LifecycleTest, AFailedHistoryStepEndsFailedAndKeepsThePreviousResult) {
  makeDuplicates(home);
  App app(desktop, "v1");
  app.startup(&shell);
  Event first = test::runQuickScan(app, shell);
  ASSERT_EQ(first.name, "scan:done");
  const std::string copy = home.at("Desktop/report (1).pdf");

  // history.json turned into a folder: the next scan fails with the read error.
  std::filesystem::remove(home.historyFile());
  // A folder now stands where history.json was, so reading the history fails.
  std::filesystem::create_directories(home.historyFile());
  Event failed = test::runQuickScan(app, shell);
  EXPECT_EQ(failed.name, "scan:failed");
  // The message is the history path followed by ": cannot read: is a directory".
  EXPECT_EQ(failed.payload["message"], home.historyFile() + ": cannot read: is a directory");
  EXPECT_EQ(shell.titles().back(), "kelva");

  // The first result still stands: its copy can be moved (the history line reports the folder).
  nlohmann::ordered_json moved =
      test::callOk(app, "MoveToTrash", json::array({json::array({copy})}));
  EXPECT_EQ(moved["trashed"], 1);
  // The trash itself succeeds; only the history step fails, and its error is listed as a failure
  // line.
  EXPECT_EQ(moved["failed"], json::array({"history not updated: " + home.historyFile() +
                                          ": cannot read: is a directory"}));
  EXPECT_EQ(desktop.trashed(), std::vector<std::string>{copy});
}

TEST_F(LifecycleTest, ACorruptHistoryBlocksScansWithTheParserMessageAndStaysUntouched) {
  makeDuplicates(home);
  // The JSON stops after the first key, so it cannot be parsed.
  test::writeFile(home.historyFile(), "[{\"id\": ");
  App app(desktop, "v1");
  app.startup(&shell);
  // Two runs, so the second shows that the first failure neither rewrote nor repaired the file.
  for (int attempt = 0; attempt < 2; ++attempt) {
    Event failed = test::runQuickScan(app, shell);
    EXPECT_EQ(failed.name, "scan:failed");
    EXPECT_EQ(failed.payload["message"],
              home.historyFile() +
                  ": parse error at line 1, column 9: syntax error while parsing value - "
                  "unexpected end of input; expected '[', '{', or a literal");
  }
  EXPECT_EQ(test::readFile(home.historyFile()), "[{\"id\": ");
  // The rows were dropped with the record: nothing of the scan can be trashed.
  nlohmann::ordered_json moved = test::callOk(
      app, "MoveToTrash", json::array({json::array({home.at("Desktop/report (1).pdf")})}));
  EXPECT_EQ(moved["trashed"], 0);
  // The failed scan's rows were dropped, so a file it found is refused as outside the last scan.
  EXPECT_EQ(moved["failed"][0], home.at("Desktop/report (1).pdf") + ": not part of the last scan");
}

TEST_F(LifecycleTest, ProgressIsThrottledButTheFirstAndTheLastHashingReportPass) {
  std::filesystem::create_directories(home.at("Desktop"));
  App app(desktop, "v1",
          [](std::stop_token, const std::vector<std::string>&, const Options&,
             const ProgressFunc& progress) -> Result<Report> {
            // 20000 scanning and 2000 hashing reports, 22000 in all, sent in a tight loop with no
            // pause.
            for (int i = 0; i < 20000; ++i) progress("scanning", i, 0, "/d/f" + std::to_string(i));
            for (int i = 1; i <= 2000; ++i)
              progress("hashing", i, 2000, "/d/h" + std::to_string(i));
            return Report{};
          });
  app.startup(&shell);
  const std::string id = test::callOk(app, "StartQuickScan", args(R"([["Desktop"], {}])"));
  ASSERT_TRUE(shell.waitForEnding(id));
  std::vector<Event> progress = shell.eventsOf(id);
  // Drops the ending event, leaving only progress.
  progress.pop_back();
  ASSERT_GE(progress.size(), 2u);
  EXPECT_EQ(progress.front().payload["done"], 0);
  // The first report always passes, with its name cut to "f0".
  EXPECT_EQ(progress.front().payload["name"], "f0");
  EXPECT_EQ(progress.back().payload["phase"], "hashing");
  EXPECT_EQ(progress.back().payload["done"], 2000);
  // Fewer than 2200 events means under one in ten of the 22000 reports got through.
  EXPECT_LT(progress.size(), 22000u / 10);
  // Apart from the last, the events are spaced by the throttle. The shell stamps them a moment
  // after the throttle did, and a busy machine may stretch that moment, so only half the interval
  // is required here; the exact boundaries are checked on ProgressThrottle itself.
  for (size_t i = 1; i + 1 < progress.size(); ++i) {
    EXPECT_GE(progress[i].when - progress[i - 1].when, kProgressInterval / 2) << i;
  }
}

TEST(ProgressThrottle, AdmitsTheFirstThenOnePerIntervalAndTheLastHashingReport) {
  using namespace std::chrono_literals;
  // The interval is given here, so the table's times are measured against 120 ms.
  ProgressThrottle throttle(120ms);
  // t0 is the clock's epoch; each time is passed to admit explicitly, so the test needs no
  // sleeping and cannot be stretched by a busy machine.
  const ProgressThrottle::Clock::time_point t0{};
  // Reports in time order, each with the answer admit must give.
  const struct {
    const char* phase;
    int64_t done, total;
    std::chrono::milliseconds at;
    bool admitted;
  } reports[] = {
      {"scanning", 0, 0, 0ms, true},     // the first always
      {"scanning", 1, 0, 50ms, false},   //
      {"scanning", 2, 0, 119ms, false},  //
      {"scanning", 3, 0, 120ms, true},   // 120 ms after the last sent
      {"scanning", 4, 0, 200ms, false},  // measured from the last sent, not the last received
      {"hashing", 1, 3, 230ms, false},   //
      {"hashing", 2, 3, 250ms, true},    //
      {"hashing", 3, 3, 251ms, true},    // completes hashing
      {"hashing", 3, 3, 260ms, true},    // a repeated completion too
      {"hashing", 0, 0, 261ms, true},    // nothing to hash: done equals total
      {"scanning", 0, 0, 262ms, false},  // the interval restarted at 261 ms
  };
  for (const auto& r : reports) {
    EXPECT_EQ(throttle.admit(r.phase, r.done, r.total, t0 + r.at), r.admitted)
        << r.phase << " " << r.done << " at " << r.at.count();
  }
}

TEST_F(LifecycleTest, NothingIsEmittedBeforeStartup) {
  std::filesystem::create_directories(home.at("Desktop"));
  Gate gate;
  // Counts engine runs: the first returns at once, and every later run waits at the gate.
  std::atomic<int> runs = 0;
  App app(desktop, "v1",
          [&](std::stop_token stop, const std::vector<std::string>& roots, const Options& options,
              const ProgressFunc& progress) -> Result<Report> {
            if (runs++ > 0 && !gate.wait(stop)) return cancelledError();
            // Delegates to the stock engine; its progress and done events are the ones expected
            // below.
            return test::returning(Report{})(stop, roots, options, progress);
          });
  // No shell yet, so this scan's events and title go nowhere.
  const std::string first = test::callOk(app, "StartQuickScan", args(R"([["Desktop"], {}])"));
  // The first scan ends on its own; the second start waits until its task has finished.
  while (!app.call("CancelScan", json::array({first})).error) std::this_thread::yield();
  const std::string second = test::callOk(app, "StartQuickScan", args(R"([["Desktop"], {}])"));
  gate.waitEntered();
  // Startup happens while the second engine waits at the gate, after its title was due.
  app.startup(&shell);
  gate.open();
  ASSERT_TRUE(shell.waitForEnding(second));
  // The first scan ended before startup, so the shell never saw it.
  EXPECT_TRUE(shell.eventsOf(first).empty());
  EXPECT_EQ(names(shell.events()), (std::vector<std::string>{"scan:progress", "scan:done"}));
  EXPECT_TRUE(shell.titles().empty());  // the second title was due before startup
}

TEST_F(LifecycleTest, TheNextScanMayStartFromTheEndingEvent) {
  std::filesystem::create_directories(home.at("Desktop"));
  // test::returning(Report{}) yields an engine that returns the empty report straight away.
  App app(desktop, "v1", test::returning(Report{}));
  app.startup(&shell);
  std::atomic<int> restarts = 0;
  std::promise<std::string> secondId;
  shell.onEvent = [&](const Event& event) {
    // Only the first done event starts another scan; without the counter, each new done would
    // start one more.
    if (event.name != "scan:done" || restarts++ > 0) return;
    CallResult again = app.call("StartQuickScan", args(R"([["Desktop"], {}])"));
    // An error is passed on as the id, so a refused start shows its message in the check below.
    secondId.set_value(again.error ? *again.error : again.result.get<std::string>());
  };
  test::runQuickScan(app, shell);
  const std::string second = secondId.get_future().get();
  ASSERT_TRUE(second.starts_with("scan-")) << second;
  std::optional<Event> ending = shell.waitForEnding(second);
  ASSERT_TRUE(ending);
  EXPECT_EQ(ending->name, "scan:done");
}

// Quick titles ignore the roots; deep titles show home as "~", paths under home as "~/…", and any
// other path in full.
TEST(LifecycleTitle, DescribesTheScan) {
  test::TempHome home;
  EXPECT_EQ(scanTitle("quick", {home.at("Desktop"), home.at("Documents")}),
            "kelva \u2014 Quick scan");
  EXPECT_EQ(scanTitle("deep", {home.path()}), "kelva \u2014 Deep scan \u2014 ~");
  EXPECT_EQ(scanTitle("deep", {home.at("Pictures")}), "kelva \u2014 Deep scan \u2014 ~/Pictures");
  EXPECT_EQ(scanTitle("deep", {"/media/usb"}), "kelva \u2014 Deep scan \u2014 /media/usb");
}

TEST(LifecycleOptions, EngineOptionsComeFromTheSkipSwitches) {
  // Default switches: recursive, a 65536-byte minimum size, and nothing skipped.
  Options none = engineOptions(ScanOptions{});
  EXPECT_TRUE(none.Recursive);
  EXPECT_EQ(none.MinSize, 65536);
  EXPECT_FALSE(none.SkipHidden || none.SkipDevFolders || none.SkipSystem || none.SkipCloudOnly);
  Options all = engineOptions(ScanOptions{true, true, true, true});
  EXPECT_TRUE(all.SkipHidden && all.SkipDevFolders && all.SkipSystem && all.SkipCloudOnly);
  // The second and fourth switches map to SkipDevFolders and SkipCloudOnly; the first and third
  // stay false.
  Options some = engineOptions(ScanOptions{false, true, false, true});
  EXPECT_FALSE(some.SkipHidden);
  EXPECT_TRUE(some.SkipDevFolders);
  EXPECT_FALSE(some.SkipSystem);
  EXPECT_TRUE(some.SkipCloudOnly);
}

TEST(LifecycleBlank, SpacesOfAnyKindAreBlank) {
  for (const char* blank :
       {"", " ", "   ", "\t\n\v\f\r", "\xC2\xA0", "\xE2\x80\x83 \xE3\x80\x80"}) {
    EXPECT_TRUE(isBlank(blank)) << blank;
  }
  // Text with spaces around it is not blank, and neither is a lone invalid byte.
  for (const char* text : {"x", " /tmp ", "\xE2\x80\x8B", "\xFF"}) {
    EXPECT_FALSE(isBlank(text)) << text;
  }
}

// Two start calls racing: exactly one registers a scan.
TEST(LifecycleConcurrency, OfTwoRacingStartsExactlyOneRuns) {
  test::TempHome home;
  std::filesystem::create_directories(home.at("Desktop"));
  test::RecordingShell shell;
  test::RecordingDesktop desktop;
  // Twenty rounds, each with its own App but the same shell, so titles pile up across rounds.
  for (int round = 0; round < 20; ++round) {
    Gate gate;
    App app(desktop, "v1",
            [&](std::stop_token stop, const std::vector<std::string>&, const Options&,
                const ProgressFunc&) -> Result<Report> {
              if (!gate.wait(stop)) return cancelledError();
              return Report{};
            });
    app.startup(&shell);
    // Both threads spin until go is set, so the two starts overlap as closely as possible.
    std::atomic<bool> go = false;
    CallResult results[2];
    std::thread racers[2];
    for (int i = 0; i < 2; ++i) {
      racers[i] = std::thread([&, i] {
        while (!go) std::this_thread::yield();
        // One racer starts a quick scan and the other a deep scan; which one wins varies.
        results[i] = i == 0 ? app.call("StartQuickScan", args(R"([["Desktop"], {}])"))
                            : app.call("StartDeepScan", json::array({home.path(), json::object()}));
      });
    }
    go = true;
    for (std::thread& racer : racers) racer.join();
    // Counts the calls that returned no error.
    const int started = int(!results[0].error) + int(!results[1].error);
    ASSERT_EQ(started, 1) << "round " << round;
    const CallResult& loser = results[0].error ? results[0] : results[1];
    EXPECT_EQ(loser.error, "a scan is already running");
    const CallResult& winner = results[0].error ? results[1] : results[0];
    // Lets the winning engine finish, so the scan ends done before the round's App is destroyed.
    gate.open();
    std::optional<Event> ending = shell.waitForEnding(winner.result.get<std::string>());
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->name, "scan:done");
  }
  // Only winners set a title and a scan that ends done keeps it, so twenty rounds give exactly
  // twenty.
  EXPECT_EQ(shell.titles().size(), 20u);
}

// Cancels racing the end of the engine: every scan still ends with exactly one event.
TEST(LifecycleConcurrency, ACancelRacingTheEndGivesExactlyOneEndingEvent) {
  test::TempHome home;
  std::filesystem::create_directories(home.at("Desktop"));
  test::RecordingShell shell;
  test::RecordingDesktop desktop;
  // The engine returns at once, so each cancel races the scan's end.
  App app(desktop, "v1", test::returning(Report{}));
  app.startup(&shell);
  std::vector<std::string> ids;
  for (int round = 0; round < 30; ++round) {
    CallResult started = app.call("StartQuickScan", args(R"([["Desktop"], {}])"));
    ASSERT_FALSE(started.error);
    const std::string id = started.result.get<std::string>();
    ids.push_back(id);
    // The cancel's result is ignored, since it may come before or after the scan has ended.
    std::thread canceller([&] { app.call("CancelScan", json::array({id})); });
    ASSERT_TRUE(shell.waitForEnding(id));
    canceller.join();
  }
  for (const std::string& id : ids) {
    std::vector<Event> events = shell.eventsOf(id);
    ASSERT_FALSE(events.empty());
    // Passes the event's own last name, so only the order is checked here; the next line limits
    // which names may end a scan.
    expectOneEndingLast(events, events.back().name);
    EXPECT_TRUE(events.back().name == "scan:done" || events.back().name == "scan:cancelled");
  }
}

// Destroying the App while a scan runs cancels it and waits for its task.
TEST(LifecycleConcurrency, DestroyingTheAppStopsARunningScan) {
  test::TempHome home;
  std::filesystem::create_directories(home.at("Desktop"));
  test::RecordingShell shell;
  test::RecordingDesktop desktop;
  Gate gate;
  std::string id;
  {
    App app(desktop, "v1",
            [&](std::stop_token stop, const std::vector<std::string>&, const Options&,
                const ProgressFunc&) -> Result<Report> {
              if (!gate.wait(stop)) return cancelledError();
              return Report{};
            });
    app.startup(&shell);
    id = test::callOk(app, "StartQuickScan", args(R"([["Desktop"], {}])"));
    gate.waitEntered();
  }
  // The shell outlives the App, so the cancelled event sent during destruction is recorded.
  EXPECT_EQ(names(shell.eventsOf(id)), std::vector<std::string>{"scan:cancelled"});
}

}  // namespace
}  // namespace kelva
