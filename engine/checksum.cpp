// SHA-256 of a file through OpenSSL's EVP interface, read sequentially in one pass.
//
// The file is opened without following a symbolic link and must still be a regular file: the walk
// never follows links, so a path that was swapped for a link (or a pipe, or a device) after the
// walk is refused instead of reading something the user never chose or blocking on it.
#include "engine/checksum.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "engine/system_error.h"

namespace kelva {
namespace {

// Up to 32 workers share two cores: a small buffer per worker stays in cache and keeps the
// resident memory of a scan low; larger buffers measured no faster.
constexpr size_t kReadBufferSize = 64 * 1024;

// The system's text for errno value err, lower-cased ("no such file or directory"), in English
// whatever the locale.
Error systemError(int err) { return Error{systemErrorText(err)}; }

class fileCloser {
 public:
  explicit fileCloser(int fd) : fd_(fd) {}
  fileCloser(const fileCloser&) = delete;
  fileCloser& operator=(const fileCloser&) = delete;
  ~fileCloser() { ::close(fd_); }

 private:
  int fd_;
};

struct digestFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

std::string toHex(const unsigned char* bytes, size_t n) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex(2 * n, '0');
  for (size_t i = 0; i < n; ++i) {
    hex[2 * i] = kDigits[bytes[i] >> 4];
    hex[2 * i + 1] = kDigits[bytes[i] & 0x0F];
  }
  return hex;
}

}  // namespace

Result<std::string> calculateChecksum(const std::string& path, std::vector<unsigned char>& buffer) {
  // O_NONBLOCK keeps the open from waiting on a pipe; it changes nothing for a regular file.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return systemError(errno);
  fileCloser closer(fd);

  struct stat st;
  if (::fstat(fd, &st) != 0) return systemError(errno);
  if (S_ISDIR(st.st_mode)) return systemError(EISDIR);
  if (!S_ISREG(st.st_mode)) return Error{"not a regular file"};
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);

  // Hashing threads of a cancelled scan may still be running when the process exits; OpenSSL's
  // exit-time clean-up would free what they use under them, so it is turned off.
  static const bool initialized = OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;
  std::unique_ptr<EVP_MD_CTX, digestFree> ctx(initialized ? EVP_MD_CTX_new() : nullptr);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) {
    return Error{"sha-256 is not available"};
  }
  if (buffer.size() < kReadBufferSize) buffer.resize(kReadBufferSize);
  while (true) {
    ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return systemError(errno);
    }
    if (n == 0) break;
    if (EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<size_t>(n)) != 1) {
      return Error{"sha-256 failed"};
    }
  }
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest;
  unsigned int len = 0;
  if (EVP_DigestFinal_ex(ctx.get(), digest.data(), &len) != 1) return Error{"sha-256 failed"};
  return toHex(digest.data(), len);
}

Result<std::string> calculateChecksum(const std::string& path) {
  std::vector<unsigned char> buffer;
  return calculateChecksum(path, buffer);
}

}  // namespace kelva
