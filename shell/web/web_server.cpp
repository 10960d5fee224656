/*
 * Runs the browser shell's HTTP side on a loopback socket. An Impl owns the httplib server, the
 * listener thread and the token. A pre-routing hook checks every request's Host and token before
 * any route runs; after that, calls go to dispatchCall on the App, events flow from the WebShell's
 * EventLog through one reader per open stream, and the page and assets come from findAsset. start
 * installs the routes, binds, and waits until the server runs. stop closes the event log, then
 * stops the server and joins the listener.
 */
#include "shell/web/web_server.h"

#include <signal.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "service/bridge.h"
#include "shell/assets/assets.h"
#include "shell/web/access.h"
#include "shell/web/shell_page.h"

namespace kelva {
namespace {

// Each open event stream holds a thread for its life; calls that wait (a Move to Trash waits for
// another) hold one each. Enough that neither starves the rest.
constexpr size_t kWorkerThreads = 32;
// Largest request body: a Move to Trash of every file of a result stays far below.
constexpr size_t kMaxBodyBytes = size_t{64} << 20;
// How long an idle event stream waits before writing a comment line, which finds pages gone.
constexpr std::chrono::milliseconds kStreamHeartbeat{1000};

constexpr char kTokenHeader[] = "X-Kelva-Token";
constexpr char kTokenCookie[] = "kelva_token";
// The page and its files may come from this server only; no inline script, no other origin.
constexpr char kContentSecurityPolicy[] =
    "default-src 'self'; object-src 'none'; base-uri 'self'; form-action 'self'; "
    "frame-ancestors 'none'";

}  // namespace

struct WebServer::Impl {
  App& app;
  WebShell& shell;
  const std::string token;
  httplib::Server server;
  std::thread listener;
  // Set by the listener thread once listen_after_bind returns, which lets start tell a listener
  // that ended early from one that is still starting.
  std::atomic<bool> listenerEnded{false};
  // Atomic because the pre-routing hook reads it on pool threads; it stays 0 until start has
  // bound.
  std::atomic<int> port{0};
  bool started = false;
  bool stopped = false;

  Impl(App& a, WebShell& s, std::string t) : app(a), shell(s), token(std::move(t)) {}

  // The token from the URL, accepted only where the page is loaded.
  bool carriesTokenInAddress(const httplib::Request& req) const {
    // Only a GET of / itself qualifies, so /index.html?token=… or any other route with the token
    // in its query is refused unless a header or cookie also carries the token.
    return req.method == "GET" && req.path == "/" && req.has_param("token") &&
           sameSecret(req.get_param_value("token"), token);
  }

  bool carriesToken(const httplib::Request& req) const {
    if (req.has_header(kTokenHeader) && sameSecret(req.get_header_value(kTokenHeader), token)) {
      return true;
    }
    // A request may carry several Cookie headers; each one is searched for kelva_token, and any
    // matching value passes.
    for (size_t i = 0; i < req.get_header_value_count("Cookie"); ++i) {
      std::string header = req.get_header_value("Cookie", i);
      std::optional<std::string_view> value = cookieValue(header, kTokenCookie);
      if (value && sameSecret(*value, token)) return true;
    }
    // The address token is checked last, which lets the first load of the page pass before its
    // cookie exists.
    return carriesTokenInAddress(req);
  }

  // cacheControl: "no-cache" (reuse after asking) for files, "no-store" for the page with its
  // cookie.
  void serveAsset(const Asset& asset, httplib::Response& res, const char* cacheControl) {
    res.set_header("Content-Security-Policy", kContentSecurityPolicy);
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Cache-Control", cacheControl);
    res.set_content(asset.data.data(), asset.data.size(), std::string(asset.contentType).c_str());
  }

  void servePage(const httplib::Request& req, httplib::Response& res) {
    const Asset* index = findAsset("/index.html");
    if (index == nullptr) {
      res.status = 404;
      return;
    }
    // The cookie is set only on the load that carried the token; HttpOnly hides it from page
    // scripts, and SameSite=Strict keeps it off requests started by other sites.
    if (carriesTokenInAddress(req)) {
      res.set_header("Set-Cookie", std::string(kTokenCookie) + "=" + token +
                                       "; HttpOnly; SameSite=Strict; Path=/");
    }
    // Built once, on first use, from the embedded index and reused by every later load; a
    // function-local static is initialised only once even when pool threads reach it together.
    static const std::string page = withShellScript(index->data);
    serveAsset(Asset{index->path, index->contentType, page}, res, "no-store");
  }

  void serveEvents(const httplib::Request& req, httplib::Response& res) {
    std::optional<uint64_t> lastSeen;
    // A reconnecting EventSource sends Last-Event-ID. It counts only if the whole header parses as
    // a uint64: "42" gives 42, while "42x", "-1" or an empty header leave lastSeen unset.
    if (std::string header = req.get_header_value("Last-Event-ID"); !header.empty()) {
      uint64_t id = 0;
      auto [end, error] = std::from_chars(header.data(), header.data() + header.size(), id);
      if (error == std::errc() && end == header.data() + header.size()) lastSeen = id;
    }
    EventLog& log = shell.events();
    uint64_t reader = log.openReader(lastSeen);
    res.set_header("Cache-Control", "no-store");
    res.set_chunked_content_provider(
        "text/event-stream",
        [&log, reader](size_t, httplib::DataSink& sink) {
          // read waits at most kStreamHeartbeat. No value means the log was closed, and the
          // response is ended. An empty list means the wait ran out, and a lone ":" comment line
          // is written; EventSource ignores it, but its write fails once the page is gone, which
          // ends the stream.
          std::optional<std::vector<EventLog::Event>> events = log.read(reader, kStreamHeartbeat);
          if (!events) {
            sink.done();
            return true;
          }
          std::string chunk = events->empty() ? ":\n\n" : "";
          for (const EventLog::Event& event : *events) {
            // Each event is written as "id: 7\ndata: TEXT\n\n", so TEXT has to stay on one line;
            // the id is what the browser later sends back as Last-Event-ID.
            chunk += "id: " + std::to_string(event.id) + "\ndata: " + event.text + "\n\n";
          }
          return sink.write(chunk.data(), chunk.size());
        },
        [&log, reader](bool) { log.closeReader(reader); });
  }

  void routes() {
    server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      // Both checks apply to every route, the bridge script and the assets included; a failing
      // request gets the same 403, and no route runs.
      if (isLoopbackHost(req.get_header_value("Host"), port) && carriesToken(req)) {
        return httplib::Server::HandlerResponse::Unhandled;
      }
      res.status = 403;
      res.set_content("forbidden", "text/plain; charset=utf-8");
      return httplib::Server::HandlerResponse::Handled;
    });

    server.Post("/bridge/call", [this](const httplib::Request& req, httplib::Response& res) {
      // The status stays 200 whatever the call's outcome; a failed method shows only in the
      // reply's error field, which callBound in the bridge script turns into a rejection.
      res.set_content(dispatchCall(app, req.body), "application/json; charset=utf-8");
    });
    server.Get("/bridge/events", [this](const httplib::Request& req, httplib::Response& res) {
      serveEvents(req, res);
    });
    server.Post("/bridge/open", [](const httplib::Request& req, httplib::Response& res) {
      // With exceptions off, bad JSON gives a discarded value, which is_object rejects with the
      // same 400 as a missing or non-text url.
      auto body = nlohmann::json::parse(req.body, nullptr, /*allow_exceptions=*/false);
      if (!body.is_object() || !body.contains("url") || !body["url"].is_string()) {
        res.status = 400;
        res.set_content("bridge: open takes {\"url\": text}", "text/plain; charset=utf-8");
        return;
      }
      // The url is only checked here; the page opens web links itself, and openSystemLink ignores
      // this answer.
      res.status = 204;
    });
    server.Get("/bridge/title", [this](const httplib::Request&, httplib::Response& res) {
      nlohmann::ordered_json title = {{"title", shell.title()}};
      // The replace handler turns invalid UTF-8 in the title into U+FFFD instead of letting dump
      // throw.
      res.set_content(title.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                      "application/json; charset=utf-8");
    });
    server.Get(std::string(kShellScriptPath), [](const httplib::Request&, httplib::Response& res) {
      std::string_view script = shellScript();
      res.set_header("Cache-Control", "no-cache");
      res.set_content(script.data(), script.size(), "text/javascript; charset=utf-8");
    });
    server.Get(
        "/", [this](const httplib::Request& req, httplib::Response& res) { servePage(req, res); });
    server.Get("/index.html", [this](const httplib::Request& req, httplib::Response& res) {
      servePage(req, res);
    });
    // httplib tries routes in the order they were added, so this catch-all sees only paths that no
    // earlier GET took; "/" needs its own route because ".+" needs a character after the slash.
    server.Get("/.+", [this](const httplib::Request& req, httplib::Response& res) {
      if (const Asset* asset = findAsset(req.path)) {
        serveAsset(*asset, res, "no-cache");
      } else {
        // Browsers ask for an icon the front end may not have; that is no error.
        res.status = req.path == "/favicon.ico" ? 204 : 404;
      }
    });
  }
};

WebServer::WebServer(App& app, WebShell& shell, std::string token)
    : impl_(std::make_unique<Impl>(app, shell, std::move(token))) {}

WebServer::~WebServer() { stop(); }

Status WebServer::start(int port) {
  // A page that goes away mid-answer must not end the process.
  signal(SIGPIPE, SIG_IGN);
  Impl& s = *impl_;
  s.server.new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
  s.server.set_payload_max_length(kMaxBodyBytes);
  s.routes();

  // Example: port 0 lets the system pick a port, say 40123, and that port is returned; port 8080
  // gives 8080 on success; either path gives -1 on failure, which the check below rejects.
  int bound = port == 0 ? s.server.bind_to_any_port("127.0.0.1")
                        : (s.server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound <= 0) {
    return Error{"127.0.0.1:" + std::to_string(port) + ": cannot listen"};
  }
  s.port = bound;
  s.started = true;
  // The thread captures the Impl by reference; impl_ keeps it at one address until the destructor
  // has stopped the server and joined this thread.
  s.listener = std::thread([&s] {
    s.server.listen_after_bind();
    s.listenerEnded = true;
  });
  // stop() only takes effect once the server runs.
  while (!s.server.is_running() && !s.listenerEnded) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The listener ended without ever running, so it is joined here and start reports failure.
  if (!s.server.is_running()) {
    s.listener.join();
    return Error{"127.0.0.1:" + std::to_string(bound) + ": cannot serve"};
  }
  return std::nullopt;
}

int WebServer::port() const { return impl_->port; }

std::string WebServer::url() const {
  // The token travels in the query; only the / route accepts it there and turns it into a cookie,
  // and the bridge script then removes it from the address bar.
  return "http://127.0.0.1:" + std::to_string(impl_->port) + "/?token=" + impl_->token;
}

void WebServer::stop() {
  Impl& s = *impl_;
  if (!s.started || s.stopped) return;
  s.stopped = true;
  // Closing the log first ends the streams waiting in read, which frees their pool threads before
  // the server is stopped and the listener joined.
  s.shell.events().close();
  s.server.stop();
  s.listener.join();
}

}  // namespace kelva
