#include "shell/gtk/main_thread.h"

#include <glib.h>

#include <utility>

namespace kelva {

bool onMainThread() { return g_main_context_is_owner(g_main_context_default()); }

void runOnMainThread(std::function<void()> work) {
  if (onMainThread()) {
    work();
    return;
  }
  // An idle source rather than g_main_context_invoke: invoke would run the work right here when
  // the main loop is not running, and GTK must never be touched off the main thread.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(work)),
      [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
}

}  // namespace kelva
