// The loopback server of kelva-web, in process on a free port with the real App, driven with
// cpp-httplib's client.

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "platform/linux/linux_desktop.h"
#include "service/app.h"
#include "service/bridge.h"
#include "shell/web/web_server.h"
#include "shell/web/web_shell.h"
#include "tests/shell/event_stream_support.h"

namespace kelva {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A fixed token of 32 hex digits lets the tests build headers, cookies and near-miss tokens from
// it.
constexpr char kToken[] = "0123456789abcdef0123456789abcdef";
constexpr char kVersion[] = "v9.9.9-test";

class WebServerTest : public ::testing::Test {
 protected:
  // HOME points at an empty temporary folder before the server starts, so settings written by
  // calls land there.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kelva-web-home-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    home_ = pattern;
    setenv("HOME", home_.c_str(), 1);
    // An empty optional from start means success; port 0 lets the server take a free port, which
    // port() then reports.
    ASSERT_EQ(server_.start(0), std::nullopt);
    app_.startup(&shell_);
  }
  void TearDown() override {
    server_.stop();
    fs::remove_all(home_);
  }

  httplib::Client client() const { return httplib::Client("127.0.0.1", server_.port()); }
  std::string host() const { return "127.0.0.1:" + std::to_string(server_.port()); }

  httplib::Result call(const std::string& body, httplib::Headers headers = {}) const {
    // An empty headers argument stands for the valid token header, so this helper never sends a
    // call with no headers at all.
    if (headers.empty()) headers = {{"X-Kelva-Token", kToken}};
    return client().Post("/bridge/call", headers, body, "application/json");
  }

  fs::path home_;
  LinuxDesktop desktop_;
  // The shell's ChooseDirectory answers with this fixed path.
  WebShell shell_{"/chosen/folder"};
  App app_{desktop_, kVersion};
  // Members are built in declaration order, so the desktop, the shell and the App exist before the
  // server that refers to them.
  WebServer server_{app_, shell_, kToken};
};

TEST_F(WebServerTest, RequestsWithoutTheTokenOrALoopbackHostAreRefusedAndChangeNothing) {
  const std::string finish = R"({"id": 1, "method": "FinishOnboarding", "args": []})";
  // FinishOnboarding would create this file, so its absence after the refused calls shows they
  // changed nothing.
  const fs::path settings = home_ / ".config/kelva/settings.json";
  struct Case {
    const char* what;
    httplib::Headers headers;
    std::string path = "/bridge/call";
  };
  // The server's port plus one: the right address with a port that is not ours.
  const std::string otherPort = "127.0.0.1:" + std::to_string(server_.port() + 1);
  const Case cases[] = {
      {"no token", {{"X-Other", "1"}}},
      {"a wrong token", {{"X-Kelva-Token", "0123456789abcdef0123456789abcdee"}}},
      {"a token prefix", {{"X-Kelva-Token", "0123456789abcdef"}}},
      {"a wrong cookie", {{"Cookie", "kelva_token=0123456789abcdef0123456789abcdee"}}},
      {"the token in the address of a call",
       {{"X-Other", "1"}},
       std::string("/bridge/call?token=") + kToken},
      {"a foreign host", {{"X-Kelva-Token", kToken}, {"Host", "attacker.example"}}},
      {"a foreign host on our port",
       {{"X-Kelva-Token", kToken}, {"Host", "attacker.example:" + std::to_string(server_.port())}}},
      {"the loopback address on another port", {{"X-Kelva-Token", kToken}, {"Host", otherPort}}},
  };
  for (const Case& c : cases) {
    httplib::Result res = client().Post(c.path, c.headers, finish, "application/json");
    ASSERT_TRUE(res) << c.what;
    EXPECT_EQ(res->status, 403) << c.what;
    EXPECT_EQ(res->body, "forbidden") << c.what;
  }
  // The page, the bridge script, the event stream and the title route all refuse a request that
  // carries no credential.
  for (const char* path : {"/", "/kelva-shell.js", "/bridge/events", "/bridge/title"}) {
    httplib::Result res = client().Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 403) << path;
  }
  EXPECT_FALSE(fs::exists(settings));

  // The cookie is found among other cookies, and this accepted call is what creates settings.json.
  httplib::Result byCookie =
      client().Post("/bridge/call", {{"Cookie", std::string("a=b; kelva_token=") + kToken}}, finish,
                    "application/json");
  ASSERT_TRUE(byCookie);
  EXPECT_EQ(byCookie->status, 200);
  EXPECT_TRUE(fs::exists(settings));
}

// True when a TCP connection to address (port set by the caller) is accepted.
bool accepts(const sockaddr* address, socklen_t size) {
  // SOCK_CLOEXEC keeps the probe socket from passing into any child process spawned meanwhile.
  int fd = ::socket(address->sa_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // A blocking connect: a refused or unreachable address returns false, and the socket is closed
  // in either case.
  bool connected = ::connect(fd, address, size) == 0;
  ::close(fd);
  return connected;
}

// The server listens on 127.0.0.1 alone: another loopback address, and every other address of
// this machine's interfaces (IPv4 and IPv6), find nothing on its port.
TEST_F(WebServerTest, ListensOnTheLoopbackAddressAlone) {
  // Converted to network byte order, the form the sockaddr port fields take.
  const uint16_t port = htons(static_cast<uint16_t>(server_.port()));
  sockaddr_in loopback{};
  loopback.sin_family = AF_INET;
  loopback.sin_port = port;
  ASSERT_EQ(inet_pton(AF_INET, "127.0.0.1", &loopback.sin_addr), 1);
  EXPECT_TRUE(accepts(reinterpret_cast<sockaddr*>(&loopback), sizeof loopback));

  std::vector<std::pair<std::string, sockaddr_storage>> others;
  sockaddr_storage second{};
  auto* secondIn = reinterpret_cast<sockaddr_in*>(&second);
  secondIn->sin_family = AF_INET;
  ASSERT_EQ(inet_pton(AF_INET, "127.0.0.2", &secondIn->sin_addr), 1);
  others.push_back({"127.0.0.2", second});
  ifaddrs* interfaces = nullptr;
  ASSERT_EQ(getifaddrs(&interfaces), 0);
  for (ifaddrs* i = interfaces; i != nullptr; i = i->ifa_next) {
    // Some interfaces have no address, and only IPv4 and IPv6 addresses can take a TCP connection.
    if (i->ifa_addr == nullptr) continue;
    const int family = i->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    sockaddr_storage address{};
    // Only the size of the family's own sockaddr is copied, since ifa_addr points at that struct
    // and not at a full sockaddr_storage.
    std::memcpy(&address, i->ifa_addr,
                family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6));
    char text[INET6_ADDRSTRLEN] = {};
    const void* raw =
        family == AF_INET
            ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(&address)->sin_addr)
            : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(&address)->sin6_addr);
    inet_ntop(family, raw, text, sizeof text);
    if (std::string(text) != "127.0.0.1") {
      others.push_back({std::string(i->ifa_name) + " " + text, address});
    }
  }
  freeifaddrs(interfaces);

  for (auto& [name, address] : others) {
    socklen_t size;
    if (address.ss_family == AF_INET) {
      // Each copied interface address gets the server's port before the connect.
      reinterpret_cast<sockaddr_in*>(&address)->sin_port = port;
      size = sizeof(sockaddr_in);
    } else {
      reinterpret_cast<sockaddr_in6*>(&address)->sin6_port = port;
      size = sizeof(sockaddr_in6);
    }
    EXPECT_FALSE(accepts(reinterpret_cast<sockaddr*>(&address), size)) << name;
  }
}

TEST_F(WebServerTest, LoadingThePageWithTheTokenSetsTheCookieAndLoadsTheBridgeFirst) {
  httplib::Result page = client().Get(std::string("/?token=") + kToken);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  // The token from the query is traded for an HttpOnly, SameSite=Strict cookie valid on every
  // path, so later requests need no token in the address.
  EXPECT_EQ(page->get_header_value("Set-Cookie"),
            std::string("kelva_token=") + kToken + "; HttpOnly; SameSite=Strict; Path=/");
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_NE(page->get_header_value("Content-Security-Policy").find("default-src 'self'"),
            std::string::npos);
  size_t bridge = page->body.find("<script src=\"/kelva-shell.js\"></script>");
  ASSERT_NE(bridge, std::string::npos);
  // The bridge's plain script tag must appear earlier in the page than the page's module script.
  EXPECT_LT(bridge, page->body.find("<script type=\"module\""));

  httplib::Headers cookie = {{"Cookie", std::string("kelva_token=") + kToken}};
  httplib::Result script = client().Get("/kelva-shell.js", cookie);
  ASSERT_TRUE(script);
  EXPECT_EQ(script->status, 200);
  EXPECT_EQ(script->get_header_value("Content-Type"), "text/javascript; charset=utf-8");
  EXPECT_NE(script->body.find("window.kelvaShell"), std::string::npos);

  httplib::Result reload = client().Get("/", cookie);
  ASSERT_TRUE(reload);
  EXPECT_EQ(reload->status, 200);
  // A request that already carries the cookie gets no new one.
  EXPECT_FALSE(reload->has_header("Set-Cookie"));
  httplib::Result missing = client().Get("/assets/no-such-file.js", cookie);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
  httplib::Result wrong = client().Get("/?token=0123456789abcdef0123456789abcdee");
  ASSERT_TRUE(wrong);
  EXPECT_EQ(wrong->status, 403);
  // A wrong token in the query is refused and sets no cookie.
  EXPECT_FALSE(wrong->has_header("Set-Cookie"));
}

TEST_F(WebServerTest, ACallIsAnsweredWithItsReply) {
  httplib::Result info = call(R"({"id": 7, "method": "GetAppInfo", "args": []})");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->status, 200);
  // In the fresh HOME onboarded is false, and the reply keeps the key order version, onboarded.
  EXPECT_EQ(info->body, std::string(R"({"id":7,"result":{"version":")") + kVersion +
                            R"(","onboarded":false}})");

  httplib::Result chosen = call(R"({"id": 8, "method": "ChooseDirectory", "args": []})");
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->body, R"({"id":8,"result":"/chosen/folder"})");
}

TEST_F(WebServerTest, ABodyThatIsNotACallIsAnsweredWithAnError) {
  // Truncated JSON, an empty body, an array, and an object without a method each still get status
  // 200 and a JSON error that has an id field.
  for (const char* body : {"{\"id\": 1, \"method\"", "", "[1, 2]", "{\"id\": 3}"}) {
    httplib::Result reply = call(body);
    ASSERT_TRUE(reply) << body;
    EXPECT_EQ(reply->status, 200) << body;
    json parsed = json::parse(reply->body, nullptr, false);
    ASSERT_TRUE(parsed.is_object()) << reply->body;
    EXPECT_TRUE(parsed.contains("id")) << reply->body;
    ASSERT_TRUE(parsed["error"].is_string()) << reply->body;
    EXPECT_FALSE(parsed["error"].get<std::string>().empty()) << reply->body;
  }
}

TEST_F(WebServerTest, TheTitleAndOpenedLinksHaveRoutesOfTheirOwn) {
  httplib::Headers token = {{"X-Kelva-Token", kToken}};
  // The title starts as "kelva" and then follows setWindowTitle, with the non-ASCII dash passed
  // through unchanged.
  EXPECT_EQ(client().Get("/bridge/title", token)->body, R"({"title":"kelva"})");
  shell_.setWindowTitle("kelva — Desktop");
  EXPECT_EQ(client().Get("/bridge/title", token)->body, R"({"title":"kelva — Desktop"})");

  // A string url is answered with 204 whatever its scheme, while a body without a url is answered
  // with 400.
  EXPECT_EQ(client()
                .Post("/bridge/open", token, R"({"url": "x-apple.systempreferences:x"})",
                      "application/json")
                ->status,
            204);
  EXPECT_EQ(client().Post("/bridge/open", token, R"({"link": 1})", "application/json")->status,
            400);
}

// A stream read until count messages came (or the server ended it).
test::EventStream streamOf(int port, size_t count) {
  // Returned as a prvalue, the stream is built directly in the caller's variable, which it must
  // be: it can be neither copied nor moved, and its thread refers to it.
  return test::EventStream(port, kToken,
                           [count](const auto& data) { return data.size() >= count; });
}

TEST_F(WebServerTest, EventsReachTheStreamInTheOrderEmitted) {
  // 2000 events give the order many chances to break, and the stream stops reading at exactly that
  // count.
  constexpr int kEvents = 2000;
  // The stream is open before anything is emitted, so it receives every event.
  test::EventStream stream = streamOf(server_.port(), kEvents);
  ASSERT_EQ(stream.status(), 200);

  std::vector<std::string> expected;
  for (int i = 0; i < kEvents; ++i) {
    nlohmann::ordered_json payload = {
        {"id", "scan-1"}, {"done", i}, {"name", "f" + std::to_string(i)}};
    // ordered_json keeps keys in insertion order, so each message text compares equal to the one
    // the stream delivers.
    expected.push_back(eventMessage("scan:progress", payload));
  }
  std::thread emitter([&] {
    for (int i = 0; i < kEvents; ++i) {
      // Each payload is parsed back out of its expected message, so the emitted value matches that
      // message exactly.
      shell_.emitEvent("scan:progress", nlohmann::ordered_json::parse(expected[i]).at("payload"));
    }
  });
  emitter.join();

  EXPECT_EQ(stream.join(), expected);
}

TEST_F(WebServerTest, StoppingEndsOpenEventStreams) {
  test::EventStream first = streamOf(server_.port(), 1000);
  test::EventStream second = streamOf(server_.port(), 1000);
  ASSERT_EQ(first.status(), 200);
  ASSERT_EQ(second.status(), 200);

  // Stopping the server while both streams are open and idle must end their responses, so the
  // reading threads finish.
  server_.stop();

  // Each stream ends without having reached its count (a stream left open would hang here).
  EXPECT_EQ(first.join(), std::vector<std::string>{});
  EXPECT_EQ(second.join(), std::vector<std::string>{});
}

}  // namespace
}  // namespace kelva
