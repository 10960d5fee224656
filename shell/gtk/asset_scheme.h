// Serving the page's origin: the embedded front end under kelva://app/, each file with the
// content security policy of app_origin.h. Main thread.
#pragma once

#include <string_view>

#include "shell/assets/assets.h"
#include "shell/gtk/app_origin.h"

typedef struct _WebKitWebContext WebKitWebContext;

namespace kelva {

// Serves kelva://app/PATH from findAsset on context; anything else fails with "PATH: not found".
// REQUIRES: before the first view of context loads.
void registerAssetScheme(WebKitWebContext* context, const Asset* (*findAsset)(std::string_view));

}  // namespace kelva
