/*
 * Drives the service's method table through App::call and through the JSON bridge. It uses a
 * recording shell, a recording desktop and an engine lambda that logs the Options it receives and
 * then returns an empty Report. Each test checks error texts exactly, then checks that rejected
 * calls reached neither the engine nor the shell. The fixture's members are built in declaration
 * order, so HOME already points at a fresh temporary folder when App is constructed. Quick-scan
 * tests wait for each scan's ending event before reading engineCalls, so every recorded call is in
 * place before it is counted.
 */
#include "service/method_table.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "service/app.h"
#include "service/bridge.h"
#include "tests/service/recording_support.h"
#include "tests/service/scan_support.h"

namespace kelva {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

struct MethodTableTest : ::testing::Test {
  test::TempHome home;
  test::RecordingShell shell;
  test::RecordingDesktop desktop;
  // Declared before app, so it is built before and destroyed after the App whose engine lambda
  // appends to it.
  std::vector<Options> engineCalls;
  App app{desktop, "v1.0.4.261010",
          [this](std::stop_token stop, const std::vector<std::string>& roots,
                 const Options& options, const ProgressFunc& progress) {
            // The Options are copied as the engine got them, so tests compare what reached the
            // engine rather than what was sent.
            engineCalls.push_back(options);
            return test::returning(Report{})(stop, roots, options, progress);
          }};

  // startup hands App the recording shell, so titles and events from scans land where the tests
  // read them.
  MethodTableTest() { app.startup(&shell); }
};

TEST_F(MethodTableTest, TheTwelveMethods) {
  // The expected list is alphabetical, so this checks the order methodNames returns as well as the
  // set.
  EXPECT_EQ(methodNames(), (std::vector<std::string>{
                               "CancelScan", "ChooseDirectory", "FinishOnboarding", "GetAppInfo",
                               "ListDisks", "ListQuickFolders", "ListScans", "MoveToTrash",
                               "RevealInFinder", "ShowAbout", "StartDeepScan", "StartQuickScan"}));
}

TEST_F(MethodTableTest, CallsThatDoNotFitNameTheMethodAndChangeNothing) {
  // Each case pairs a method and raw JSON arguments with the exact error. These shape errors carry
  // the method name as a prefix, unlike the methods' own errors checked in the next test.
  const struct {
    const char* method;
    const char* args;
    const char* error;
  } cases[] = {
      {"StartDeepScan", "[]", "StartDeepScan: expected 2 arguments"},
      {"StartDeepScan", R"(["/tmp"])", "StartDeepScan: expected 2 arguments"},
      {"StartDeepScan", R"(["/tmp", {}, 3])", "StartDeepScan: expected 2 arguments"},
      {"StartDeepScan", "[1, {}]", "StartDeepScan: argument 1 must be a string"},
      {"StartDeepScan", R"(["/tmp", []])", "StartDeepScan: argument 2: options must be an object"},
      {"StartDeepScan", R"(["/tmp", {"skipHidden": "yes"}])",
       "StartDeepScan: argument 2: \"skipHidden\" must be a boolean"},
      {"StartQuickScan", R"(["Desktop", {}])",
       "StartQuickScan: argument 1 must be a list of strings"},
      {"StartQuickScan", R"([["Desktop", 2], {}])",
       "StartQuickScan: argument 1 must be a list of strings"},
      {"StartQuickScan", R"([["Desktop"], {"skipSystem": 1}])",
       "StartQuickScan: argument 2: \"skipSystem\" must be a boolean"},
      {"CancelScan", "[]", "CancelScan: expected 1 argument"},
      {"CancelScan", "[false]", "CancelScan: argument 1 must be a string"},
      {"CancelScan", R"({"id": "scan-1"})", "CancelScan: arguments must be a list"},
      {"MoveToTrash", "[]", "MoveToTrash: expected 1 argument"},
      {"MoveToTrash", R"([{"path": "/x"}])", "MoveToTrash: argument 1 must be a list of strings"},
      {"RevealInFinder", "[[]]", "RevealInFinder: argument 1 must be a string"},
      {"GetAppInfo", "[1]", "GetAppInfo: expected no arguments"},
      {"ShowAbout", "[null]", "ShowAbout: expected no arguments"},
      {"ListScans", "\"x\"", "ListScans: arguments must be a list"},
      {"StartScan", "[]", "StartScan: no such method"},
      {"", "[]", ": no such method"},
  };
  // Desktop exists, so the StartQuickScan cases can only fail on their shape; if a shape check
  // were skipped, a scan would start and engineCalls would not be empty.
  std::filesystem::create_directories(home.at("Desktop"));
  for (const auto& c : cases) {
    CallResult r = app.call(c.method, json::parse(c.args));
    EXPECT_EQ(r.error, c.error) << c.method << " " << c.args;
    // A rejected call leaves result null as well as setting error.
    EXPECT_TRUE(r.result.is_null());
  }
  // Nothing reached the engine or the shell, so every shape check runs before any method body.
  EXPECT_TRUE(engineCalls.empty());
  EXPECT_TRUE(shell.titles().empty());
  EXPECT_TRUE(shell.events().empty());
}

TEST_F(MethodTableTest, EveryErrorTextOfTheBoundMethods) {
  test::writeFile(home.at("notes.txt"), "x");
  // Documents is a plain file, so a quick scan that asks only for it finds no usable folder.
  test::writeFile(home.at("Documents"), "a file, not a folder");
  // Never created, so stat fails on it.
  const std::string missing = home.at("missing");
  // These errors come from the methods themselves, without a method-name prefix. Null arguments
  // pass the shape checks and count as an empty location or an empty list.
  const struct {
    const char* method;
    json args;
    std::string error;
  } cases[] = {
      {"StartDeepScan", json::array({"", json::object()}), "no location selected"},
      {"StartDeepScan", json::array({"  \t ", json::object()}), "no location selected"},
      {"StartDeepScan", json::array({nullptr, nullptr}), "no location selected"},
      {"StartDeepScan", json::array({home.at("notes.txt"), json::object()}),
       home.at("notes.txt") + " is not a folder"},
      {"StartDeepScan", json::array({missing, json::object()}),
       "cannot open " + missing + ": stat " + missing + ": no such file or directory"},
      {"StartDeepScan", json::array({home.at("notes.txt/x"), json::object()}),
       "cannot open " + home.at("notes.txt/x") + ": stat " + home.at("notes.txt/x") +
           ": not a directory"},
      {"StartQuickScan", json::parse(R"([["desktop"], {}])"),
       "choose at least one of Desktop, Downloads or Documents"},
      {"StartQuickScan", json::parse(R"([["Pictures"], {}])"),
       "choose at least one of Desktop, Downloads or Documents"},
      {"StartQuickScan", json::parse(R"([["Documents"], {}])"),
       "choose at least one of Desktop, Downloads or Documents"},
      {"StartQuickScan", json::parse("[null, null]"),
       "choose at least one of Desktop, Downloads or Documents"},
      {"CancelScan", json::array({"scan-1"}), "no running scan with that id"},
      {"RevealInFinder", json::array({home.at("notes.txt")}), "not part of the last scan"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app.call(c.method, c.args).error, c.error) << c.method << " " << c.args.dump();
  }
  EXPECT_TRUE(engineCalls.empty());
  EXPECT_TRUE(shell.titles().empty());

  // A failing listVolumes passes its message through unchanged as the call's error.
  desktop.volumes = Error{"/proc/self/mountinfo: cannot read: permission denied"};
  EXPECT_EQ(app.call("ListDisks", json::array()).error,
            "/proc/self/mountinfo: cannot read: permission denied");

  ::unsetenv("HOME");
  // With HOME unset, each of these methods fails with the same text; TempHome puts HOME back when
  // the fixture ends.
  for (const char* method : {"ListQuickFolders", "ListScans", "FinishOnboarding"}) {
    EXPECT_EQ(app.call(method, json::array()).error, "$HOME is not defined") << method;
  }
  EXPECT_EQ(app.call("StartQuickScan", json::parse(R"([["Desktop"], {}])")).error,
            "$HOME is not defined");
  // GetAppInfo does not need HOME, and trashing an empty list succeeds with failed left null, as a
  // list that was never filled.
  EXPECT_FALSE(app.call("GetAppInfo", json::array()).error);
  EXPECT_TRUE(app.call("MoveToTrash", json::array({json::array()})).result["failed"].is_null());
}

TEST_F(MethodTableTest, OptionsReachTheEngineAsSentWithMissingMembersOff) {
  std::filesystem::create_directories(home.at("Desktop"));
  for (const char* options :
       {"{}", "null", R"({"skipHidden": true, "skipCloudOnly": true, "other": 5})"}) {
    CallResult started =
        app.call("StartQuickScan", json::parse(std::string(R"([["Desktop"], )") + options + "]"));
    ASSERT_FALSE(started.error) << *started.error;
    // Waiting for each scan's ending event before the next call means the engine call has been
    // recorded before the size is checked.
    ASSERT_TRUE(shell.waitForEnding(started.result.get<std::string>()));
  }
  ASSERT_EQ(engineCalls.size(), 3u);
  // The first two calls sent no switches: every skip is off, while Recursive and MinSize take
  // fixed values.
  for (const Options& o : {engineCalls[0], engineCalls[1]}) {
    EXPECT_FALSE(o.SkipHidden || o.SkipDevFolders || o.SkipSystem || o.SkipCloudOnly);
    EXPECT_TRUE(o.Recursive);
    EXPECT_EQ(o.MinSize, 65536);
  }
  EXPECT_TRUE(engineCalls[2].SkipHidden);
  EXPECT_FALSE(engineCalls[2].SkipDevFolders);
  EXPECT_FALSE(engineCalls[2].SkipSystem);
  EXPECT_TRUE(engineCalls[2].SkipCloudOnly);
}

TEST_F(MethodTableTest, ListDisksGivesSizesAsText) {
  // Sizes use 1024-based units with two decimals. 1000000000 / 1048576 gives 953.67 MB. 1048575
  // bytes is one short of 1 MB, so it stays in KB: 1048575 / 1024 = 1023.999, which rounds to
  // 1024.00 KB. Zero prints as 0 B without decimals.
  desktop.volumes = std::vector<Volume>{{"/", "Debian", true, 1000000000, 1048575},
                                        {"/media/usb", "USB", false, 2048, 0}};
  EXPECT_EQ(test::callOk(app, "ListDisks", json::array()), ordered_json::parse(R"([
              {"path": "/", "name": "Debian", "internal": true, "totalBytes": 1000000000,
               "freeBytes": 1048575, "humanTotal": "953.67 MB", "humanFree": "1024.00 KB"},
              {"path": "/media/usb", "name": "USB", "internal": false, "totalBytes": 2048,
               "freeBytes": 0, "humanTotal": "2.00 KB", "humanFree": "0 B"}])"));
  // An empty volume list gives an empty array, not null.
  desktop.volumes = std::vector<Volume>{};
  EXPECT_EQ(test::callOk(app, "ListDisks", json::array()), ordered_json::array());
}

TEST_F(MethodTableTest, BridgeRepliesCarryTheIdAndTheResultOrError) {
  // Replies are compact JSON that echo the id as sent, carrying result on success and error
  // otherwise; methods that return nothing reply with result null.
  EXPECT_EQ(dispatchCall(app, R"({"id": 7, "method": "GetAppInfo", "args": []})"),
            R"({"id":7,"result":{"version":"v1.0.4.261010","onboarded":false}})");
  EXPECT_EQ(dispatchCall(app, R"({"id": 8, "method": "CancelScan", "args": ["scan-1"]})"),
            R"({"id":8,"error":"no running scan with that id"})");
  EXPECT_EQ(dispatchCall(app, R"({"id": 9, "method": "FinishOnboarding", "args": []})"),
            R"({"id":9,"result":null})");
  // The id may be a string, and args may be left out for a method that takes none.
  EXPECT_EQ(dispatchCall(app, R"({"id": "a", "method": "ShowAbout"})"),
            R"({"id":"a","result":null})");
  EXPECT_EQ(dispatchCall(app, R"({"id": 10, "method": "Nope", "args": []})"),
            R"({"id":10,"error":"Nope: no such method"})");
  // A call without a method still gets a reply carrying its id.
  EXPECT_EQ(dispatchCall(app, R"({"id": 11, "args": []})"),
            R"({"id":11,"error":"bridge: a call must name its method"})");
  // When the text does not parse, or is not an object, no id can be read, so the reply's id is
  // null.
  EXPECT_EQ(
      dispatchCall(app, "{\"id\": 12, \"method\": \"Get"),
      R"({"id":null,"error":"bridge: a call must be a JSON object with id, method and args"})");
  EXPECT_EQ(
      dispatchCall(app, "[1]"),
      R"({"id":null,"error":"bridge: a call must be a JSON object with id, method and args"})");
}

TEST_F(MethodTableTest, EventMessagesAreValidUtf8Json) {
  // An event message is an object with the event name, then its payload, written without spaces.
  EXPECT_EQ(eventMessage("scan:cancelled", {{"id", "scan-5"}}),
            R"({"event":"scan:cancelled","payload":{"id":"scan-5"}})");
  // A file name that is not UTF-8 still gives valid JSON.
  EXPECT_EQ(eventMessage("scan:progress", {{"name", "caf\xE9.txt"}}),
            "{\"event\":\"scan:progress\",\"payload\":{\"name\":\"caf\xEF\xBF\xBD.txt\"}}");
}

}  // namespace
}  // namespace kelva
