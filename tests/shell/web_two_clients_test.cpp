// Two pages of kelva-web at once: both carry the token, share the one App, and see the same
// events in the same order; the second cannot start a scan while the first one's runs, but may
// cancel it.
#include <chrono>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "engine/scan.h"
#include "platform/linux/linux_desktop.h"
#include "service/app.h"
#include "shell/web/event_log.h"
#include "shell/web/web_server.h"
#include "shell/web/web_shell.h"
#include "tests/service/recording_support.h"
#include "tests/service/scan_support.h"
#include "tests/shell/event_stream_support.h"

namespace kelva {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr char kToken[] = "fedcba9876543210fedcba9876543210";

// A page's event stream, read until it has seen two ending events.
test::EventStream pageStream(int port) {
  return test::EventStream(port, kToken, [](const std::vector<std::string>& data) {
    int endings = 0;
    for (const std::string& text : data) endings += json::parse(text)["event"] != "scan:progress";
    return endings >= 2;
  });
}

class WebTwoClientsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"folder/a.bin", "folder/a (1).bin"}) {
      test::writeFileOfSize(home_.at(name), 70000, 'a');
    }
    fs::create_directories(home_.at("Desktop"));
    ASSERT_EQ(server_.start(0), std::nullopt);
    app_.startup(&shell_);
  }
  void TearDown() override {
    gate_.open();
    server_.stop();
  }

  // Calls method through the loopback server as a page does; the reply object.
  json call(const std::string& method, const json& args) {
    httplib::Client client("127.0.0.1", server_.port());
    json body = {{"id", ++callId_}, {"method", method}, {"args", args}};
    httplib::Result reply =
        client.Post("/bridge/call", {{"X-Kelva-Token", kToken}}, body.dump(), "application/json");
    if (!reply) return {{"error", "no reply"}};
    return json::parse(reply->body);
  }

  test::TempHome home_;  // first: HOME is set before the App and the server exist
  test::Gate gate_;
  int callId_ = 0;
  LinuxDesktop desktop_;
  WebShell shell_{""};
  App app_{desktop_, "v1",
           [this](std::stop_token stop, const std::vector<std::string>& roots, const Options& opts,
                  const ProgressFunc& progress) -> Result<Report> {
             if (!gate_.wait(stop)) return cancelledError();
             return ScanPaths(stop, roots, opts, progress);
           }};
  WebServer server_{app_, shell_, kToken};
};

TEST_F(WebTwoClientsTest, BothPagesSeeOneScanInTheSameOrderAndTheSecondCannotStartAnother) {
  test::EventStream first = pageStream(server_.port()), second = pageStream(server_.port());
  ASSERT_EQ(first.status(), 200);
  ASSERT_EQ(second.status(), 200);
  const std::string folder = home_.at("folder");

  // The test follows the events itself to know when the first scan has ended.
  EventLog& log = shell_.events();
  const uint64_t watcher = log.openReader(std::nullopt);
  auto waitForEnding = [&](const std::string& id) {
    while (std::optional<std::vector<EventLog::Event>> read =
               log.read(watcher, std::chrono::seconds(60))) {
      ASSERT_FALSE(read->empty()) << "no ending of " << id;
      for (const EventLog::Event& e : *read) {
        const json message = json::parse(e.text);
        if (message["event"] != "scan:progress" && message["payload"]["id"] == id) return;
      }
    }
  };

  // The first page starts a scan; the second is refused while it runs.
  json started = call("StartDeepScan", json::array({folder, json::object()}));
  ASSERT_TRUE(started["result"].is_string()) << started.dump();
  const std::string done = started["result"];
  gate_.waitEntered(1);
  EXPECT_EQ(call("StartDeepScan", json::array({folder, json::object()}))["error"],
            "a scan is already running");
  EXPECT_EQ(call("StartQuickScan", json::parse(R"([["Desktop"], {}])"))["error"],
            "a scan is already running");
  gate_.open();
  waitForEnding(done);
  log.closeReader(watcher);

  // The next scan is started by one page and cancelled by the other.
  gate_.close();
  json next = call("StartDeepScan", json::array({folder, json::object()}));
  ASSERT_TRUE(next["result"].is_string()) << next.dump();
  const std::string cancelled = next["result"];
  gate_.waitEntered(2);
  EXPECT_TRUE(call("CancelScan", json::array({cancelled})).contains("result"));

  const std::vector<std::string> texts = first.join();
  EXPECT_EQ(second.join(), texts);
  std::vector<json> events;
  for (const std::string& text : texts) events.push_back(json::parse(text));
  std::vector<std::string> endings;
  std::string current = done;  // the scan whose events come now; the second follows the first
  for (const json& e : events) {
    const std::string id = e["payload"]["id"];
    if (id == cancelled) current = cancelled;
    EXPECT_EQ(id, current) << e.dump();
    if (e["event"] != "scan:progress") endings.push_back(e["event"].get<std::string>() + " " + id);
  }
  EXPECT_EQ(endings,
            (std::vector<std::string>{"scan:done " + done, "scan:cancelled " + cancelled}));
  EXPECT_GT(events.size(), 2u);  // the first scan reported progress
}

}  // namespace
}  // namespace kelva
