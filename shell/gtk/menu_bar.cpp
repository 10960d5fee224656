/*
 * Builds the window's menu model and the application actions its items and shortcuts fire, all on
 * the GtkApplication. installMenuBar makes one heap copy of MenuTargets and gives it to every
 * action as user data. The copy is tied to the application's lifetime, and its window and view
 * fields are GObject weak pointers, so a handler finds null rather than a dead object.
 * activateAboutItem finds an item in the installed menu model and fires its action, so it does
 * nothing until installMenuBar has set the menu bar.
 */
#include "shell/gtk/menu_bar.h"

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <string>

namespace kelva {
namespace {

// data is always the MenuTargets copy that installMenuBar attached to the application; only its
// window and view fields can turn null later.
MenuTargets& targetsOf(gpointer data) { return *static_cast<MenuTargets*>(data); }

// The main window, or null once it is gone (the actions may outlive it briefly while quitting).
GtkWindow* mainWindow(gpointer data) { return targetsOf(data).window; }

// showAbout may be left empty by the caller, in which case the item does nothing.
void onAbout(GSimpleAction*, GVariant*, gpointer data) {
  if (targetsOf(data).showAbout) targetsOf(data).showAbout();
}

// Hiding is done by minimizing, the same as onMinimize.
void onHide(GSimpleAction*, GVariant*, gpointer data) {
  if (GtkWindow* window = mainWindow(data)) gtk_window_minimize(window);
}

void onShowAll(GSimpleAction*, GVariant*, gpointer data) {
  if (GtkWindow* window = mainWindow(data)) gtk_window_present(window);
}

// Closing the main window (the About window goes with it) ends the application as closing it by
// hand does, so the page's storage is saved on the same road.
void onQuit(GSimpleAction*, GVariant*, gpointer data) {
  if (GtkWindow* window = mainWindow(data)) gtk_window_close(window);
}

// Closes the window in front: the About window when it has the focus, else the main window.
void onClose(GSimpleAction*, GVariant*, gpointer data) {
  // The active window is the most recently focused one of the application; it is null when it has
  // none, and then the main window is closed instead.
  GtkWindow* front = gtk_application_get_active_window(targetsOf(data).app);
  if (front == nullptr) front = mainWindow(data);
  if (front != nullptr) gtk_window_close(front);
}

void onMinimize(GSimpleAction*, GVariant*, gpointer data) {
  if (GtkWindow* window = mainWindow(data)) gtk_window_minimize(window);
}

// Toggles: a maximized window is restored, any other is maximized.
void onZoom(GSimpleAction*, GVariant*, gpointer data) {
  GtkWindow* window = mainWindow(data);
  if (window == nullptr) return;
  if (gtk_window_is_maximized(window)) {
    gtk_window_unmaximize(window);
  } else {
    gtk_window_maximize(window);
  }
}

// The Edit menu's items name WebKit editing commands ("Copy", "SelectAll", ...) as their target.
void onEdit(GSimpleAction*, GVariant* command, gpointer data) {
  // The action is declared with parameter type "s", so command is always a string: the target of a
  // detailed name, such as "Copy" from "app.edit::Copy".
  if (WebKitWebView* view = targetsOf(data).view) {
    webkit_web_view_execute_editing_command(view, g_variant_get_string(command, nullptr));
  }
}

// Watches an object so that the pointer to it becomes null when it is destroyed.
template <typename T>
void watch(T*& pointer) {
  // The weak pointer is the address of a field in the heap copy, which never moves, so GObject can
  // null it in place when the object dies.
  if (pointer != nullptr) {
    g_object_add_weak_pointer(G_OBJECT(pointer), reinterpret_cast<gpointer*>(&pointer));
  }
}

template <typename T>
void unwatch(T*& pointer) {
  // Must run before the copy is deleted; otherwise a later destruction of the window or view would
  // write null into freed memory.
  if (pointer != nullptr) {
    g_object_remove_weak_pointer(G_OBJECT(pointer), reinterpret_cast<gpointer*>(&pointer));
  }
}

// "hide-others" has no handler and is disabled right after it is added; "edit" takes the string
// parameter that names the WebKit command.
const GActionEntry kActions[] = {
    {"about", onAbout, nullptr, nullptr, nullptr, {}},
    {"hide", onHide, nullptr, nullptr, nullptr, {}},
    {"hide-others", nullptr, nullptr, nullptr, nullptr, {}},
    {"show-all", onShowAll, nullptr, nullptr, nullptr, {}},
    {"quit", onQuit, nullptr, nullptr, nullptr, {}},
    {"edit", onEdit, "s", nullptr, nullptr, {}},
    {"minimize", onMinimize, nullptr, nullptr, nullptr, {}},
    {"zoom", onZoom, nullptr, nullptr, nullptr, {}},
    {"close", onClose, nullptr, nullptr, nullptr, {}},
};

struct Shortcut {
  const char* action;
  const char* keys;
};

// Detailed names are parsed by GTK into the action and its target, so Control+c activates "edit"
// with "Copy", like the menu item.
const Shortcut kShortcuts[] = {
    {"app.quit", "<Control>q"},
    {"app.close", "<Control>w"},
    {"app.minimize", "<Control>m"},
    {"app.edit::" WEBKIT_EDITING_COMMAND_UNDO, "<Control>z"},
    {"app.edit::" WEBKIT_EDITING_COMMAND_REDO, "<Control><Shift>z"},
    {"app.edit::" WEBKIT_EDITING_COMMAND_CUT, "<Control>x"},
    {"app.edit::" WEBKIT_EDITING_COMMAND_COPY, "<Control>c"},
    {"app.edit::" WEBKIT_EDITING_COMMAND_PASTE, "<Control>v"},
    {"app.edit::" WEBKIT_EDITING_COMMAND_SELECT_ALL, "<Control>a"},
};

// A section is a group of items set off by separators.
GMenu* section(GMenu* menu) {
  // The parent's section item keeps its own reference, so the group outlives this unref and the
  // returned pointer stays valid while menu lives.
  GMenu* group = g_menu_new();
  g_menu_append_section(menu, nullptr, G_MENU_MODEL(group));
  g_object_unref(group);
  return group;
}

// name is spliced into labels, for example "kelva" gives "About kelva" and "Quit kelva". The
// application menu must stay the bar's first submenu, because activateAboutItem looks only there.
GMenuModel* buildMenuBar(const std::string& name) {
  GMenu* appMenu = g_menu_new();
  g_menu_append(section(appMenu), ("About " + name).c_str(), "app.about");
  GMenu* hiding = section(appMenu);
  g_menu_append(hiding, ("Hide " + name).c_str(), "app.hide");
  g_menu_append(hiding, "Hide Others", "app.hide-others");
  g_menu_append(hiding, "Show All", "app.show-all");
  g_menu_append(section(appMenu), ("Quit " + name).c_str(), "app.quit");

  GMenu* edit = g_menu_new();
  GMenu* history = section(edit);
  g_menu_append(history, "Undo", "app.edit::" WEBKIT_EDITING_COMMAND_UNDO);
  g_menu_append(history, "Redo", "app.edit::" WEBKIT_EDITING_COMMAND_REDO);
  GMenu* clipboard = section(edit);
  g_menu_append(clipboard, "Cut", "app.edit::" WEBKIT_EDITING_COMMAND_CUT);
  g_menu_append(clipboard, "Copy", "app.edit::" WEBKIT_EDITING_COMMAND_COPY);
  g_menu_append(clipboard, "Paste", "app.edit::" WEBKIT_EDITING_COMMAND_PASTE);
  // A command name spelled out directly, sent to the view like the others.
  g_menu_append(clipboard, "Delete", "app.edit::Delete");
  g_menu_append(clipboard, "Select All", "app.edit::" WEBKIT_EDITING_COMMAND_SELECT_ALL);

  GMenu* window = g_menu_new();
  GMenu* placement = section(window);
  g_menu_append(placement, "Minimize", "app.minimize");
  g_menu_append(placement, "Zoom", "app.zoom");
  g_menu_append(section(window), "Close Window", "app.close");

  GMenu* bar = g_menu_new();
  g_menu_append_submenu(bar, name.c_str(), G_MENU_MODEL(appMenu));
  g_menu_append_submenu(bar, "Edit", G_MENU_MODEL(edit));
  g_menu_append_submenu(bar, "Window", G_MENU_MODEL(window));
  // The bar holds the submenus now; the caller receives the bar's single reference.
  g_object_unref(appMenu);
  g_object_unref(edit);
  g_object_unref(window);
  return G_MENU_MODEL(bar);
}

void activateItem(GtkApplication* app, GMenuModel* menu, int index) {
  char* action = nullptr;
  // Items with no action attribute, such as section links, are skipped. The string is newly
  // allocated and freed at the end.
  if (!g_menu_model_get_item_attribute(menu, index, G_MENU_ATTRIBUTE_ACTION, "s", &action)) return;
  GVariant* target =
      g_menu_model_get_item_attribute_value(menu, index, G_MENU_ATTRIBUTE_TARGET, nullptr);
  // A detailed name was stored as action "app.edit" plus a target, so action + 4 drops the prefix:
  // "app.edit" becomes "edit". Any other prefix activates nothing.
  if (g_str_has_prefix(action, "app.")) {
    g_action_group_activate_action(G_ACTION_GROUP(app), action + 4, target);
  } else if (GtkWindow* window = gtk_application_get_active_window(app);
             window != nullptr && g_str_has_prefix(action, "win.")) {
    g_action_group_activate_action(G_ACTION_GROUP(window), action + 4, target);
  }
  // The target is null for items without one, such as "app.about", and then the action is
  // activated without a parameter.
  if (target != nullptr) g_variant_unref(target);
  g_free(action);
}

// Walks the items in the order shown, sections included; true once an "About" item was found.
bool activateFirstAbout(GtkApplication* app, GMenuModel* menu) {
  // Depth-first: a section is searched completely before the items after it, so the first match in
  // display order wins. The prefix test is case-sensitive.
  for (int i = 0; i < g_menu_model_get_n_items(menu); ++i) {
    if (GMenuModel* group = g_menu_model_get_item_link(menu, i, G_MENU_LINK_SECTION)) {
      bool found = activateFirstAbout(app, group);
      g_object_unref(group);
      if (found) return true;
      continue;
    }
    char* label = nullptr;
    // Items without a label are not candidates.
    if (!g_menu_model_get_item_attribute(menu, i, G_MENU_ATTRIBUTE_LABEL, "s", &label)) continue;
    bool about = g_str_has_prefix(label, "About");
    g_free(label);
    if (about) {
      activateItem(app, menu, i);
      return true;
    }
  }
  return false;
}

}  // namespace

// A second call replaces the attached data, and GLib then runs the destroy function on the earlier
// copy.
void installMenuBar(const MenuTargets& targets) {
  GtkApplication* app = targets.app;
  auto* kept = new MenuTargets(targets);
  watch(kept->window);
  watch(kept->view);
  g_object_set_data_full(G_OBJECT(app), "kelva-menu-targets", kept, [](gpointer data) {
    auto* dropped = static_cast<MenuTargets*>(data);
    unwatch(dropped->window);
    unwatch(dropped->view);
    delete dropped;
  });
  // Every entry shares kept as its user data; the copy is freed only when the application drops
  // the data.
  g_action_map_add_action_entries(G_ACTION_MAP(app), kActions, G_N_ELEMENTS(kActions), kept);
  // Other windows can't be hidden from here; the item stays visible but inactive.
  g_simple_action_set_enabled(
      G_SIMPLE_ACTION(g_action_map_lookup_action(G_ACTION_MAP(app), "hide-others")), FALSE);

  // One accelerator per action; GTK expects a null-terminated list.
  for (const Shortcut& shortcut : kShortcuts) {
    const char* keys[] = {shortcut.keys, nullptr};
    gtk_application_set_accels_for_action(app, shortcut.action, keys);
  }

  // The application keeps its own reference to the bar, so ours is dropped.
  GMenuModel* bar = buildMenuBar(targets.appName);
  gtk_application_set_menubar(app, bar);
  g_object_unref(bar);
}

// Nothing happens before installMenuBar, or when the bar has no items.
void activateAboutItem(GtkApplication* app) {
  GMenuModel* bar = gtk_application_get_menubar(app);
  if (bar == nullptr || g_menu_model_get_n_items(bar) == 0) return;
  // Returns a new reference or null when the first item is not a submenu; it is released after the
  // search.
  GMenuModel* appMenu = g_menu_model_get_item_link(bar, 0, G_MENU_LINK_SUBMENU);
  if (appMenu == nullptr) return;
  activateFirstAbout(app, appMenu);
  g_object_unref(appMenu);
}

}  // namespace kelva
