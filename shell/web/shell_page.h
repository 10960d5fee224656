// What the loopback server adds to the front end: the script that installs window.kelvaShell on
// top of the server's HTTP routes, and the page that loads it first. Pure functions.
#pragma once

#include <string>
#include <string_view>

namespace kelva {

// The path the bridge script is served at.
inline constexpr std::string_view kShellScriptPath = "/kelva-shell.js";

// The bridge script: window.kelvaShell = {callBound, onEvent, openSystemLink} over
// POST /bridge/call, the event stream GET /bridge/events and POST /bridge/open.
std::string_view shellScript();

// html with a classic <script src="/kelva-shell.js"> placed before its first module script (else
// before </head>, else at the start), so the global exists before the page's own code runs.
std::string withShellScript(std::string_view html);

}  // namespace kelva
