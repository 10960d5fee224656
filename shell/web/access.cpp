/*
 * Provides the checks for loopback server access: token generation, secret comparison, Host
 * validation and cookie parsing. randomToken draws its bytes through readRandom and hex-encodes
 * them. The other functions are pure and read only their arguments.
 */
#include "shell/web/access.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>

namespace kelva {
namespace {

// Fills buffer from getrandom, or from /dev/urandom where the system call is missing.
bool readRandom(unsigned char* buffer, size_t size) {
  size_t filled = 0;
  while (filled < size) {
    // A failure other than EINTR, or a zero-byte read, ends this loop, and the device below is
    // tried.
    ssize_t n = getrandom(buffer + filled, size - filled, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    filled += static_cast<size_t>(n);
  }
  if (filled == size) return true;
  // The fallback restarts from the beginning and overwrites any bytes getrandom produced.
  int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  filled = 0;
  while (filled < size) {
    ssize_t n = read(fd, buffer + filled, size - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    filled += static_cast<size_t>(n);
  }
  close(fd);
  return filled == size;
}

}  // namespace

Result<std::string> randomToken() {
  unsigned char bytes[16];
  if (!readRandom(bytes, sizeof bytes)) {
    return Error{"/dev/urandom: cannot read random bytes"};
  }
  // Each byte becomes two digits, high nibble first, so 16 bytes give 32 characters.
  static const char kHex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char byte : bytes) {
    token += kHex[byte >> 4];
    token += kHex[byte & 15];
  }
  return token;
}

bool sameSecret(std::string_view given, std::string_view secret) {
  // A length mismatch alone forces false: given "ab" against secret "abc" fails even though the
  // prefix matches.
  unsigned char difference = given.size() == secret.size() ? 0 : 1;
  for (size_t i = 0; i < secret.size(); ++i) {
    unsigned char other = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
    // given is padded with zeros past its end, so every byte of secret is always compared.
    difference |= static_cast<unsigned char>(secret[i]) ^ other;
  }
  return difference == 0;
}

bool isLoopbackHost(std::string_view host, int port) {
  std::string suffix = ":" + std::to_string(port);
  return host == "127.0.0.1" + suffix || host == "localhost" + suffix;
}

std::optional<std::string_view> cookieValue(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    size_t end = header.find(';');
    std::string_view pair = header.substr(0, end);
    // Only leading spaces are stripped. A pair without '=' is skipped, and the first pair whose
    // name matches wins, so "a=1; a=2" gives "1".
    header = end == std::string_view::npos ? std::string_view() : header.substr(end + 1);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    size_t equals = pair.find('=');
    if (equals != std::string_view::npos && pair.substr(0, equals) == name) {
      return pair.substr(equals + 1);
    }
  }
  return std::nullopt;
}

}  // namespace kelva
