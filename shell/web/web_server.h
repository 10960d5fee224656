// The loopback HTTP server of kelva-web. It serves the embedded front end and carries the page's
// bound-method calls to the App and the shell's events to the page:
//   GET  /, /assets/...    the front end (index.html loads /kelva-shell.js first)
//   GET  /kelva-shell.js   the bridge script (shell_page.h)
//   POST /bridge/call      {"id", "method", "args"} -> the reply object (service/bridge.h)
//   GET  /bridge/events    Server-Sent Events; each message's data is one event object
//   POST /bridge/open      {"url"}: a link the page opened (the browser opens it itself)
//   GET  /bridge/title     {"title"}: the window title the service last set
// It listens on 127.0.0.1 only. Every request must carry the token (header X-Kelva-Token, or the
// cookie kelva_token that loading /?token=TOKEN sets) and a loopback Host header; any other gets
// 403 and reaches nothing. Start and stop from one thread; requests run on a pool of threads, each
// call on a thread of its own.
#pragma once

#include <memory>
#include <string>

#include "engine/result.h"
#include "service/app.h"
#include "shell/web/web_shell.h"

namespace kelva {

class WebServer {
 public:
  // app and shell must outlive the server.
  WebServer(App& app, WebShell& shell, std::string token);
  ~WebServer();  // stops

  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  // Listens on 127.0.0.1:port (0: a free port) and serves on threads of its own. Call once.
  Status start(int port);
  // The port listened on; 0 before start.
  int port() const;
  // "http://127.0.0.1:PORT/?token=TOKEN", the address that opens the page.
  std::string url() const;
  // Ends the event streams (for good) and waits for requests in progress. Idempotent.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kelva
