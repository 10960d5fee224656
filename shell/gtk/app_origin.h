// The window's page origin and what the web view may load: the embedded front end under
// kelva://app/ and nothing else, with a content security policy that admits only those files.
// Pure; any thread.
#pragma once

#include <string_view>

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

// What the page asks of the view: to show an address in itself (a link, a form, a script's
// location change, a frame) or to open it in a new window.
enum class PageRequest { kNavigation, kNewWindow };

// True only for a navigation to an address inside the app's origin; no new window ever opens.
bool allowsPageRequest(PageRequest request, std::string_view uri);

}  // namespace kelva
