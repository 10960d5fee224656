#include "shell/gtk/page_outbox.h"

#include <webkit/webkit.h>

#include <utility>

#include "shell/gtk/main_thread.h"

namespace kelva {

void PageOutbox::open(WebKitWebView* view) {
  view_ = WEBKIT_WEB_VIEW(g_object_ref(view));
  std::lock_guard lock(mu_);
  open_ = true;
}

void PageOutbox::post(std::string message) {
  {
    std::lock_guard lock(mu_);
    if (!open_) return;
    queue_.push_back(std::move(message));
    if (drainPosted_) return;
    drainPosted_ = true;
  }
  runOnMainThread([this] { drain(); });
}

void PageOutbox::close() {
  {
    std::lock_guard lock(mu_);
    open_ = false;
    queue_.clear();
  }
  g_clear_object(&view_);
}

void PageOutbox::drain() {
  std::vector<std::string> messages;
  {
    std::lock_guard lock(mu_);
    drainPosted_ = false;
    messages.swap(queue_);
  }
  if (messages.empty() || view_ == nullptr) return;
  std::string script = deliveryScript(messages);
  webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

std::string deliveryScript(const std::vector<std::string>& messages) {
  // JSON is valid JavaScript, so each message goes into the array literal as it is. Before the
  // bridge exists (the page is still loading) there is no one to hear it, and it is dropped.
  std::string script = "window.kelvaShell&&window.kelvaShell.deliver([";
  for (size_t i = 0; i < messages.size(); ++i) {
    if (i > 0) script += ',';
    script += messages[i];
  }
  script += "]);";
  return script;
}

}  // namespace kelva
