// The one table from bound-method names to handlers: each decodes the JSON argument array, runs
// the method on App and encodes its result. Both shells and the tests dispatch through it.
// Safe from any thread (as App is).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "service/app.h"

namespace kelva {

// Runs method on app with the argument array args (null counts as no arguments). An unknown
// method, a wrong number of arguments or an argument of the wrong kind gives an error that names
// the method ("StartDeepScan: expected 2 arguments"); never throws.
CallResult callMethod(App& app, std::string_view method, const nlohmann::json& args);

// The names of the twelve bound methods, in byte order.
std::vector<std::string> methodNames();

}  // namespace kelva
