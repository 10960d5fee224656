// The page's end of the bridge: the script that installs window.kelvaShell before the page's own
// script runs. Calls go to the script message handler kCallHandler as call objects (JSON text);
// links go to kOpenLinkHandler as plain text; the shell answers by running
// window.kelvaShell.deliver([message, ...]) with reply and event objects, in the order produced.
#pragma once

namespace kelva {

inline constexpr char kCallHandler[] = "kelva";
inline constexpr char kOpenLinkHandler[] = "kelvaOpenLink";

// JavaScript source, run at document start in the page's top frame.
extern const char kBridgeScript[];

}  // namespace kelva
