// Carries replies and events to the page in the order they were posted, from any thread. Messages
// are queued; the main thread hands everything queued so far to window.kelvaShell.deliver in one
// script, so a burst of progress events costs one evaluation.
#pragma once

#include <mutex>
#include <string>
#include <vector>

typedef struct _WebKitWebView WebKitWebView;

namespace kelva {

class PageOutbox {
 public:
  PageOutbox() = default;
  PageOutbox(const PageOutbox&) = delete;
  PageOutbox& operator=(const PageOutbox&) = delete;

  // Starts delivering to view (holds a reference). Main thread.
  void open(WebKitWebView* view);
  // Queues one message: JSON text of a reply or an event object. Any thread; dropped when closed.
  void post(std::string message);
  // Drops what is queued and everything posted later; releases the view. Main thread.
  void close();

 private:
  void drain();  // main thread

  std::mutex mu_;
  std::vector<std::string> queue_;  // guarded by mu_
  bool drainPosted_ = false;        // guarded by mu_
  bool open_ = false;               // guarded by mu_
  WebKitWebView* view_ = nullptr;   // main thread only
};

// The script that hands messages (each a JSON text) to the page in this order.
std::string deliveryScript(const std::vector<std::string>& messages);

}  // namespace kelva
