#include "service/bridge.h"

namespace kelva {

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// Compact JSON text; bytes that are not UTF-8 (file names may hold them) become U+FFFD.
std::string text(const ordered_json& value) {
  return value.dump(-1, ' ', /*ensure_ascii=*/false, json::error_handler_t::replace);
}

// The deepest nesting of arrays and objects a call may have; a real call nests four deep. Copying
// and writing JSON recurse once per level, so a deeper call could exhaust the stack.
constexpr int kMaxCallDepth = 64;

// Whether the nesting of [ and { outside strings in text stays within kMaxCallDepth.
bool shallowEnough(std::string_view text) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxCallDepth) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

}  // namespace

std::string dispatchCall(App& app, std::string_view callText) {
  ordered_json reply = {{"id", nullptr}};
  if (!shallowEnough(callText)) {
    reply["error"] = "bridge: a call may nest lists and objects at most 64 deep";
    return text(reply);
  }
  const ordered_json call = ordered_json::parse(callText, nullptr, /*allow_exceptions=*/false);
  if (!call.is_object()) {
    reply["error"] = "bridge: a call must be a JSON object with id, method and args";
    return text(reply);
  }
  if (auto id = call.find("id"); id != call.end()) reply["id"] = *id;
  auto method = call.find("method");
  if (method == call.end() || !method->is_string()) {
    reply["error"] = "bridge: a call must name its method";
    return text(reply);
  }
  auto args = call.find("args");
  const json argList = args == call.end() ? json(nullptr) : json(*args);
  CallResult result = app.call(method->get<std::string>(), argList);
  if (result.error) {
    reply["error"] = *result.error;
  } else {
    reply["result"] = std::move(result.result);
  }
  return text(reply);
}

std::string eventMessage(const std::string& name, const ordered_json& payload) {
  return text({{"event", name}, {"payload", payload}});
}

}  // namespace kelva
