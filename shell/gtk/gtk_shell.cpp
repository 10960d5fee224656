#include "shell/gtk/gtk_shell.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "service/bridge.h"
#include "shell/gtk/about_window.h"
#include "shell/gtk/app_icon.h"
#include "shell/gtk/asset_scheme.h"
#include "shell/gtk/bridge_script.h"
#include "shell/gtk/folder_chooser.h"
#include "shell/gtk/main_thread.h"
#include "shell/gtk/menu_bar.h"
#include "shell/gtk/page_outbox.h"
#include "shell/gtk/task_group.h"
#include "shell/gtk/web_view.h"

namespace kelva {

constexpr char kApplicationId[] = "org.quimbly.Kelva";

struct GtkShell::State {
  explicit State(Shell* owner) : shell(owner) {}

  Shell* const shell;     // what the start-up hook is handed
  WindowOptions options;  // set by run() before the main loop starts
  PageOutbox outbox;
  TaskGroup tasks;  // calls and the start-up hook

  // Main thread only. window and view are null before the window opens and after it closed.
  GtkApplication* app = nullptr;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  GtkWindow* about = nullptr;  // created on first use; cleared when destroyed

  std::mutex mu;
  std::condition_variable changed;  // a chooser answered, or the window closed
  bool windowOpen = false;          // guarded by mu
};

namespace {

using State = GtkShell::State;

void markClosed(State* s) {
  std::lock_guard lock(s->mu);
  s->windowOpen = false;
  s->changed.notify_all();
}

// Each call runs on a thread of its own; its reply joins the events in the page's queue.
void onCallMessage(WebKitUserContentManager*, JSCValue* value, gpointer data) {
  auto* s = static_cast<State*>(data);
  if (!jsc_value_is_string(value)) return;
  char* text = jsc_value_to_string(value);
  std::string call(text);
  g_free(text);
  auto run = [s, call = std::move(call)] { s->outbox.post(dispatchCall(*s->options.bound, call)); };
  // Without a thread to be had, answering here beats leaving the page's promise unsettled.
  if (!s->tasks.spawn(run)) run();
}

void onOpenLinkMessage(WebKitUserContentManager*, JSCValue* value, gpointer) {
  char* uri = jsc_value_to_string(value);
  // Failures are not reported: a link nothing can open simply stays unopened.
  g_app_info_launch_default_for_uri_async(
      uri, nullptr, nullptr,
      [](GObject*, GAsyncResult* result, gpointer) {
        g_app_info_launch_default_for_uri_finish(result, nullptr);
      },
      nullptr);
  g_free(uri);
}

WebKitUserContentManager* newBridge(State* s) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitUserScript* script =
      webkit_user_script_new(kBridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);

  g_signal_connect(content, (std::string("script-message-received::") + kCallHandler).c_str(),
                   G_CALLBACK(onCallMessage), s);
  webkit_user_content_manager_register_script_message_handler(content, kCallHandler, nullptr);
  g_signal_connect(content, (std::string("script-message-received::") + kOpenLinkHandler).c_str(),
                   G_CALLBACK(onOpenLinkMessage), s);
  webkit_user_content_manager_register_script_message_handler(content, kOpenLinkHandler, nullptr);
  return content;
}

void presentAbout(State* s) {
  if (s->window == nullptr) return;
  if (s->about == nullptr) {
    s->about = newAboutWindow(s->window, s->options.about);
    g_object_add_weak_pointer(G_OBJECT(s->about), reinterpret_cast<gpointer*>(&s->about));
  }
  presentAboutWindow(s->about);
}

void onWindowDestroyed(GtkWidget*, gpointer data) {
  auto* s = static_cast<State*>(data);
  // Detached while the main window still exists: an About window that outlived it (an event in
  // flight holds it) would otherwise unhook itself from a window already freed.
  if (s->about != nullptr) {
    gtk_window_set_transient_for(s->about, nullptr);
    gtk_window_destroy(s->about);
  }
  s->outbox.close();
  s->window = nullptr;
  s->view = nullptr;
  markClosed(s);
}

void openWindow(State* s) {
  const WindowOptions& options = s->options;
  gtk_icon_theme_add_resource_path(gtk_icon_theme_get_for_display(gdk_display_get_default()),
                                   kIconResourcePath);
  gtk_window_set_default_icon_name(kIconName);

  WebKitUserContentManager* content = newBridge(s);
  WebKitWebView* view = newAppWebView(content, options.background, options.findAsset);
  g_object_unref(content);

  GtkWindow* window = GTK_WINDOW(gtk_application_window_new(s->app));
  gtk_window_set_title(window, options.title.c_str());
  gtk_window_set_default_size(window, options.width, options.height);
  // On the window itself: on the view the menu bar's height would be added to the minimum.
  gtk_widget_set_size_request(GTK_WIDGET(window), options.minWidth, options.minHeight);
  gtk_window_set_child(window, GTK_WIDGET(view));
  gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window), TRUE);
  g_signal_connect(window, "destroy", G_CALLBACK(onWindowDestroyed), s);

  s->window = window;
  s->view = view;
  s->outbox.open(view);
  {
    std::lock_guard lock(s->mu);
    s->windowOpen = true;
  }
  installMenuBar(MenuTargets{options.title, s->app, window, view, [s] { presentAbout(s); }});

  gtk_window_present(window);
  webkit_web_view_load_uri(view, kAppStartUri);
  if (options.startup) s->tasks.spawn([s] { s->options.startup(s->shell); });
}

// A termination request (logging out, Ctrl+C in a terminal) quits as the menu's Quit does, so the
// page's storage is saved and a running scan is cancelled in order.
gboolean onTerminationSignal(gpointer data) {
  auto* s = static_cast<State*>(data);
  if (s->window != nullptr) {
    gtk_window_close(s->window);
  } else {
    g_application_quit(G_APPLICATION(s->app));
  }
  return G_SOURCE_CONTINUE;
}

void onActivate(GtkApplication*, gpointer data) {
  auto* s = static_cast<State*>(data);
  if (s->window == nullptr) openWindow(s);
}

}  // namespace

GtkShell::GtkShell() : state_(std::make_unique<State>(this)) {}

GtkShell::~GtkShell() = default;

Status GtkShell::run(const WindowOptions& options) {
  State* s = state_.get();
  s->options = options;
  g_set_prgname("kelva");
  g_set_application_name(options.title.c_str());
  // GApplication would end the process when the display can't be opened; this asks first.
  if (!gtk_init_check()) return Error{"cannot open the display"};

  s->app = gtk_application_new(kApplicationId, G_APPLICATION_NON_UNIQUE);
  g_signal_connect(s->app, "activate", G_CALLBACK(onActivate), s);
  guint signalSources[] = {g_unix_signal_add(SIGTERM, onTerminationSignal, s),
                           g_unix_signal_add(SIGINT, onTerminationSignal, s),
                           g_unix_signal_add(SIGHUP, onTerminationSignal, s)};
  // No arguments: the program reads none, so GApplication is given none to parse.
  int status = g_application_run(G_APPLICATION(s->app), 0, nullptr);
  for (guint source : signalSources) g_source_remove(source);

  markClosed(s);
  s->outbox.close();
  s->tasks.wait();
  g_clear_object(&s->app);
  if (status != 0) return Error{"the window ended with status " + std::to_string(status)};
  return std::nullopt;
}

void GtkShell::setWindowTitle(const std::string& title) {
  State* s = state_.get();
  {
    std::lock_guard lock(s->mu);
    if (!s->windowOpen) return;
  }
  runOnMainThread([s, title] {
    if (s->window != nullptr) gtk_window_set_title(s->window, title.c_str());
  });
}

void GtkShell::emitEvent(const std::string& name, const nlohmann::ordered_json& payload) {
  state_->outbox.post(eventMessage(name, payload));
}

Result<std::string> GtkShell::chooseFolder(const std::string& title) {
  State* s = state_.get();
  if (onMainThread()) return Error{"the folder chooser can't wait on the main thread"};
  auto answer = std::make_shared<std::optional<Result<std::string>>>();
  {
    std::lock_guard lock(s->mu);
    if (!s->windowOpen) return std::string();
  }
  runOnMainThread([s, answer, title] {
    auto answerWith = [s, answer](Result<std::string> chosen) {
      std::lock_guard lock(s->mu);
      *answer = std::move(chosen);
      s->changed.notify_all();
    };
    if (s->window == nullptr) {
      answerWith(std::string());
      return;
    }
    showFolderChooser(s->window, title, answerWith);
  });
  std::unique_lock lock(s->mu);
  s->changed.wait(lock, [&] { return answer->has_value() || !s->windowOpen; });
  // A window that closes under an open chooser counts as a cancel.
  if (!answer->has_value()) return std::string();
  return std::move(**answer);
}

void GtkShell::showAbout() {
  State* s = state_.get();
  {
    std::lock_guard lock(s->mu);
    if (!s->windowOpen) return;
  }
  runOnMainThread([s] {
    if (s->app != nullptr && s->window != nullptr) activateAboutItem(s->app);
  });
}

}  // namespace kelva
