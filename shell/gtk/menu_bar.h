// The window's menu bar: the application menu ("About kelva", "Hide kelva", "Hide Others",
// "Show All", "Quit kelva"), "Edit" (editing commands sent to the page) and "Window", with their
// actions and keyboard shortcuts. Main thread.
#pragma once

#include <functional>
#include <string>

typedef struct _GtkApplication GtkApplication;
typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebView WebKitWebView;

namespace kelva {

struct MenuTargets {
  std::string appName;            // follows "About ", "Hide " and "Quit "
  GtkApplication* app = nullptr;  // holds the actions and the menu bar
  GtkWindow* window = nullptr;    // the main window
  WebKitWebView* view = nullptr;  // receives the Edit menu's commands
  std::function<void()> showAbout;
};

// Adds the actions to targets.app and sets its menu bar. The actions do nothing to the window or
// view once that is destroyed.
void installMenuBar(const MenuTargets& targets);

// Activates the first item of the application menu (the menu bar's first submenu) whose label
// starts with "About"; does nothing when there is none.
void activateAboutItem(GtkApplication* app);

}  // namespace kelva
