// The bridge's wire form, shared by both shells: call and reply objects, event messages.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "service/app.h"

namespace kelva {

// Decodes one call {"id": N, "method": "...", "args": [...]}, runs it on app and returns the reply
// text {"id": N, "result": ...} or {"id": N, "error": "..."}. Text that is not a call object, or
// that nests lists and objects more than 64 deep, gets an error reply (id null when unknown).
// Always valid UTF-8 JSON; never throws.
std::string dispatchCall(App& app, std::string_view callText);

// The text of one event message {"event": name, "payload": payload}; always valid UTF-8 JSON.
std::string eventMessage(const std::string& name, const nlohmann::ordered_json& payload);

}  // namespace kelva
