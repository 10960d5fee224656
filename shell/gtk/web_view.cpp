/*
 * Creates the WebKit view for the app and sets the policies that restrict it. newAppWebView
 * registers the asset scheme on the default context and builds settings and a network session. It
 * constructs the view with those objects and then connects three signal handlers. onDecidePolicy
 * filters navigations, new windows and responses, onContextMenu trims the context menu, and
 * onWebProcessTerminated reloads after a crash. kDeveloperTools, fixed by NDEBUG at build time,
 * drives both the settings and the context menu filter.
 */
#include "shell/gtk/web_view.h"

#include <webkit/webkit.h>

#include <cstdlib>
#include <string>

#include "shell/gtk/app_origin.h"
#include "shell/gtk/asset_scheme.h"

namespace kelva {
namespace {

#ifdef NDEBUG
// Release builds define NDEBUG, so the inspector and its context-menu item exist only in other
// builds.
constexpr bool kDeveloperTools = false;
#else
constexpr bool kDeveloperTools = true;
#endif

// The folders come from HOME alone, never from the XDG variables GLib would consult.
WebKitNetworkSession* newNetworkSession() {
  // An unset or empty HOME gives an ephemeral session, so nothing is written to disk.
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return webkit_network_session_new_ephemeral();
  std::string data = std::string(home) + "/.local/share/kelva";
  std::string cache = std::string(home) + "/.cache/kelva";
  return webkit_network_session_new(data.c_str(), cache.c_str());
}

// Only the app's own pages are shown; no new windows, no downloads of what can't be shown.
gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer) {
  // Response decisions carry no navigation action, so they are handled first and apart from the
  // others.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    if (webkit_response_policy_decision_is_mime_type_supported(
            WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
      // FALSE leaves the decision to WebKit's default handling, which shows content of a supported
      // type.
      return FALSE;
    }
    // Content that can't be shown is ignored rather than downloaded; TRUE marks the decision as
    // taken here.
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  // The remaining types, navigation and new window, both use the navigation decision, so this cast
  // holds for both.
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // Any non-response type other than a navigation is a new-window request, and allowsPageRequest
  // judges the two kinds apart.
  const PageRequest request = type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION
                                  ? PageRequest::kNavigation
                                  : PageRequest::kNewWindow;
  // A request without a URI is ignored, like any URI the rule refuses.
  if (uri != nullptr && allowsPageRequest(request, uri)) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

// Entries in this list are kept; every other stock action, including those WebKit may add, falls
// to default and is removed.
bool keepInContextMenu(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION:  // separators
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
    case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS:
    case WEBKIT_CONTEXT_MENU_ACTION_UNICODE:
    case WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI:
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR:
      return true;
    case WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT:
      return kDeveloperTools;
    default:
      return false;
  }
}

// The context menu keeps the editing items and drops the browser's own (back, reload, open link,
// download); with nothing left, no menu opens.
gboolean onContextMenu(WebKitWebView*, WebKitContextMenu* menu, WebKitHitTestResult*, gpointer) {
  // The list is copied because removing items from the menu changes the list that
  // webkit_context_menu_get_items returns.
  GList* items = g_list_copy(webkit_context_menu_get_items(menu));
  for (GList* l = items; l != nullptr; l = l->next) {
    auto* item = static_cast<WebKitContextMenuItem*>(l->data);
    if (!keepInContextMenu(webkit_context_menu_item_get_stock_action(item))) {
      webkit_context_menu_remove(menu, item);
    }
  }
  g_list_free(items);
  // Removals can leave only separators, or nothing; both count as empty.
  bool onlySeparators = true;
  for (GList* l = webkit_context_menu_get_items(menu); l != nullptr; l = l->next) {
    auto* item = static_cast<WebKitContextMenuItem*>(l->data);
    if (!webkit_context_menu_item_is_separator(item)) onlySeparators = false;
  }
  // TRUE from this signal stops the menu from opening, so an empty menu never shows.
  return onlySeparators;
}

// A crashed page comes back rather than leaving an empty window.
void onWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                            gpointer) {
  // Other termination reasons leave the view as it is.
  if (reason == WEBKIT_WEB_PROCESS_CRASHED) webkit_web_view_reload(view);
}

}  // namespace

WebKitWebView* newAppWebView(WebKitUserContentManager* content, const Rgba& background,
                             const Asset* (*findAsset)(std::string_view)) {
  // The scheme is registered on the default context, which is the context the view is built with
  // below.
  WebKitWebContext* context = webkit_web_context_get_default();
  registerAssetScheme(context, findAsset);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, kDeveloperTools);
  // Scripts can't open windows on their own; requests that still come are refused by
  // onDecidePolicy as new-window requests.
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);

  WebKitNetworkSession* session = newNetworkSession();
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "network-session", session, "user-content-manager",
                                            content, "settings", settings, nullptr));
  // The view keeps its own references to the session and settings, so the local ones are released.
  g_object_unref(session);
  g_object_unref(settings);

  // Channels are scaled from 0..255 to 0..1, for example 128 becomes about 0.502 and alpha 255
  // becomes 1.0.
  GdkRGBA rgba = {background.red / 255.0f, background.green / 255.0f, background.blue / 255.0f,
                  background.alpha / 255.0f};
  webkit_web_view_set_background_color(view, &rgba);

  g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), nullptr);
  g_signal_connect(view, "context-menu", G_CALLBACK(onContextMenu), nullptr);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), nullptr);
  return view;
}

}  // namespace kelva
