// The web view that shows the front end: its storage under HOME, its settings, and the rules that
// keep it on the app's own pages. The bridge is added by the caller through the content manager.
// Main thread.
#pragma once

#include "shell/gtk/window_options.h"

typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _WebKitWebView WebKitWebView;

namespace kelva {

// A new view (not yet loaded) that serves findAsset under kelva://app/, shows nothing else, keeps
// its local storage under $HOME/.local/share/kelva (nothing persists when HOME is unset or empty)
// and paints background behind the page. The developer tools exist only in debug builds.
WebKitWebView* newAppWebView(WebKitUserContentManager* content, const Rgba& background,
                             const Asset* (*findAsset)(std::string_view));

}  // namespace kelva
