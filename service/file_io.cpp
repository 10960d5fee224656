/*
 * Reads whole small files and replaces them atomically with plain POSIX calls. readWholeFile opens
 * without blocking, turns away anything but a regular file or folder, and reads 64 KiB at a time,
 * retrying on EINTR. replaceFile creates the parent folders recursively, writes a .tmp sibling,
 * flushes it to disk and renames it over the target, so a reader finds either the old file or the
 * new one whole.
 */
#include "service/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/paths.h"
#include "engine/system_error.h"

namespace kelva {

FileContent readWholeFile(const std::string& path) {
  FileContent content;
  // O_NONBLOCK keeps the open from waiting for a pipe's writer; it changes nothing for a file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    content.err = errno;
    return content;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    content.err = errno;
    ::close(fd);
    return content;
  }
  // A folder goes on to the read, whose error (EISDIR) says what it is.
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    content.notRegular = true;
    ::close(fd);
    return content;
  }
  char buffer[65536];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      content.err = errno;
      // Bytes already gathered are dropped, so a caller gets either the whole file or an error,
      // never a prefix.
      content.bytes.clear();
      break;
    }
    if (n == 0) break;
    content.bytes.append(buffer, size_t(n));
  }
  ::close(fd);
  return content;
}

namespace {

// Creates folder and its missing parents with mode 0755 (before the process mask).
Status makeFolders(const std::string& folder) {
  struct stat st;
  // stat follows links, so a link to a folder counts as an existing folder.
  if (::stat(folder.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return std::nullopt;
    return Error{folder + ": cannot create folder: " + systemErrorText(ENOTDIR)};
  }
  const std::string parent = dirName(folder);
  // The recursion stops at "/", at "." and where dirName returns its argument unchanged, so it
  // always ends.
  if (parent != folder && parent != "." && parent != "/") {
    if (Status s = makeFolders(parent)) return s;
  }
  // EEXIST covers a folder made by another thread or process between the stat and the mkdir.
  if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
    return Error{folder + ": cannot create folder: " + systemErrorText(errno)};
  }
  return std::nullopt;
}

Status writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Error{systemErrorText(errno)};
    bytes.remove_prefix(size_t(n));
  }
  return std::nullopt;
}

}  // namespace

Status replaceFile(const std::string& path, std::string_view bytes) {
  if (Status s = makeFolders(dirName(path))) return s;
  const std::string tmp = path + ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Error{tmp + ": cannot write: " + systemErrorText(errno)};
  Status written = writeAll(fd, bytes);
  // fsync before the rename makes the new bytes durable before path names them; a close error is
  // kept only when nothing failed earlier.
  if (!written && ::fsync(fd) != 0) written = Error{systemErrorText(errno)};
  if (::close(fd) != 0 && !written) written = Error{systemErrorText(errno)};
  if (written) return Error{tmp + ": cannot write: " + written->message};
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    return Error{path + ": cannot replace: " + systemErrorText(errno)};
  }
  return std::nullopt;
}

}  // namespace kelva
