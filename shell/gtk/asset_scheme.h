// The page's origin: the embedded front end served under kelva://app/, with a content security
// policy that admits nothing but those files. Main thread.
#pragma once

#include <string_view>

#include "shell/assets/assets.h"

typedef struct _WebKitWebContext WebKitWebContext;

namespace kelva {

inline constexpr char kAppScheme[] = "kelva";
inline constexpr char kAppStartUri[] = "kelva://app/";

// The policy sent with every file: scripts, styles, pictures, fonts and fetches from the app's
// own origin only; inline styles are allowed because the interface sets style attributes.
inline constexpr char kContentSecurityPolicy[] =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data:; font-src 'self' data:; connect-src 'self'; object-src 'none'; "
    "frame-src 'none'; base-uri 'none'; form-action 'none'";

// True for addresses inside the app's origin (kelva://app/...): the only ones the view may show.
bool isAppUri(std::string_view uri);

// Serves kelva://app/PATH from findAsset on context; anything else fails with "PATH: not found".
// REQUIRES: before the first view of context loads.
void registerAssetScheme(WebKitWebContext* context, const Asset* (*findAsset)(std::string_view));

}  // namespace kelva
