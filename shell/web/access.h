// Who may use the loopback server: requests must carry a random secret token and name the
// loopback address in their Host header. Pure functions apart from randomToken; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/result.h"

namespace kelva {

// 128 bits from the kernel's random source as 32 lower-case hex digits.
Result<std::string> randomToken();

// given == secret, in a time that depends only on the length of secret.
bool sameSecret(std::string_view given, std::string_view secret);

// host is exactly "127.0.0.1:PORT" or "localhost:PORT". Any other name could be an attacker's
// domain rebound to 127.0.0.1.
bool isLoopbackHost(std::string_view host, int port);

// The value of cookie name in one Cookie header ("a=1; kelva_token=abc"), or nullopt.
std::optional<std::string_view> cookieValue(std::string_view header, std::string_view name);

}  // namespace kelva
