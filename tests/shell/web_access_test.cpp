// The pieces of the web shell's access check: the token, cookies and the Host header.

#include <optional>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "shell/web/access.h"

namespace kelva {
namespace {

TEST(WebAccess, TokensAre128RandomBitsInHex) {
  Result<std::string> first = randomToken();
  Result<std::string> second = randomToken();
  ASSERT_TRUE(first.ok() && second.ok());
  // 32 lowercase hex digits hold 128 bits, and two draws that differ show the value is not fixed.
  EXPECT_TRUE(std::regex_match(first.value(), std::regex("[0-9a-f]{32}"))) << first.value();
  EXPECT_NE(first.value(), second.value());
}

TEST(WebAccess, SecretsMatchOnlyWhenEqual) {
  EXPECT_TRUE(sameSecret("abc123", "abc123"));
  // The cases cover empty, shorter, longer, a different last character, a different first
  // character, and a change of case, so a prefix or case-insensitive compare fails one of them.
  for (const char* given : {"", "abc12", "abc1234", "abc124", "ABC123", "xbc123"}) {
    EXPECT_FALSE(sameSecret(given, "abc123")) << given;
  }
}

TEST(WebAccess, OnlyTheLoopbackNamesWithOurPortAreOurHost) {
  EXPECT_TRUE(isLoopbackHost("127.0.0.1:8080", 8080));
  EXPECT_TRUE(isLoopbackHost("localhost:8080", 8080));
  // Refused: no port, another port, a port that starts with the right digits, names that only
  // begin with a loopback address, IPv6 loopback, and another 127 address.
  for (const char* host :
       {"", "127.0.0.1", "127.0.0.1:80", "127.0.0.1:80800", "localhost", "evil.example:8080",
        "127.0.0.1.evil.example:8080", "[::1]:8080", "127.0.0.2:8080"}) {
    EXPECT_FALSE(isLoopbackHost(host, 8080)) << host;
  }
}

TEST(WebAccess, FindsACookieByItsWholeName) {
  struct Case {
    const char* header;
    std::optional<std::string> value;
  };
  // Names that only contain kelva_token do not match, and an empty value is found as an empty
  // string, not as absent.
  const Case cases[] = {
      {"kelva_token=abc", "abc"},
      {"a=1; kelva_token=abc; b=2", "abc"},
      {"a=1;kelva_token=abc", "abc"},
      {"kelva_token=", ""},
      {"xkelva_token=abc; kelva_tokens=def", std::nullopt},
      {"a=1", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<std::string_view> value = cookieValue(c.header, "kelva_token");
    // The view is turned into a string so that an absent value and a present but empty one compare
    // differently.
    EXPECT_EQ(value ? std::optional<std::string>(*value) : std::nullopt, c.value) << c.header;
  }
}

}  // namespace
}  // namespace kelva
