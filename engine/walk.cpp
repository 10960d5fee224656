// The folder walk and the per-file test. Each folder is opened once; its names are read with
// getdents64, sorted in byte order, and every status is read relative to the open folder without
// following links. Only candidates are kept; everything else is a counter or a warning.
#include "engine/walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "engine/paths.h"
#include "engine/priority.h"
#include "engine/system_error.h"
#include "engine/unicode_case.h"

namespace kelva {
namespace {

// Folders that are never entered and never counted, whatever the switches.
constexpr std::array<std::string_view, 3> vcsDirNames = {".git", ".svn", ".hg"};
constexpr std::array<std::string_view, 4> volumeMetaDirNames = {
    ".Trashes", ".fseventsd", ".Spotlight-V100", ".DocumentRevisions-V100"};
constexpr std::string_view installerSandboxPrefix = ".PKInstallSandboxManager";
// freedesktop.org trash folders: per volume (".Trash", ".Trash-UID") and the home trash.
constexpr std::string_view volumeTrashName = ".Trash";
constexpr std::string_view volumeTrashPrefix = ".Trash-";
constexpr std::string_view homeTrashBelowHome = ".local/share/Trash";

// Folders not entered with SkipDevFolders (exact, case-sensitive names).
constexpr std::array<std::string_view, 10> devFolderNames = {
    "node_modules", "bower_components", "Pods",        "Carthage", "venv",
    ".venv",        "__pycache__",      "DerivedData", ".gradle",  ".tox"};

// Folders not entered with SkipSystem when their whole path is one of these.
constexpr std::array<std::string_view, 25> systemRootPaths = {
    "/System", "/Library", "/private", "/usr",       "/bin",     "/sbin",         "/etc",
    "/var",    "/dev",     "/cores",   "/opt",       "/Volumes", "/Applications", "/proc",
    "/sys",    "/run",     "/boot",    "/lib",       "/lib32",   "/lib64",        "/libx32",
    "/snap",   "/media",   "/mnt",     "/lost+found"};

// Application and library packages, matched against the lower-cased folder name.
constexpr std::array<std::string_view, 12> bundleSuffixes = {
    ".app",   ".framework",     ".bundle",       ".plugin",    ".kext",          ".xpc",
    ".appex", ".photoslibrary", ".musiclibrary", ".tvlibrary", ".imovielibrary", ".fcpbundle"};

// Parents of the users' home folders for the user library rule.
constexpr std::array<std::string_view, 2> usersParents = {"/Users", "/home"};

// File systems whose folders are never entered: kernel views, not user data.
constexpr std::array<std::string_view, 22> pseudoFileSystems = {
    "proc",       "sysfs",    "devtmpfs",  "devpts", "cgroup",      "cgroup2",
    "securityfs", "debugfs",  "tracefs",   "pstore", "bpf",         "mqueue",
    "hugetlbfs",  "configfs", "fusectl",   "autofs", "binfmt_misc", "efivarfs",
    "rpc_pipefs", "nsfs",     "selinuxfs", "smackfs"};

// SF_DATALESS: the content lives only in a cloud store, and reading it would download it.
constexpr uint32_t datalessFlag = 0x40000000;

// Beyond this depth a folder's descriptor is closed right after its listing, and the statuses of
// its entries are read by full path, so a very deep tree cannot run out of descriptors.
constexpr size_t heldFolderLimit = 128;

constexpr int statusReadFlags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT;
constexpr int folderOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

const std::string scanningPhase = "scanning";

template <size_t N>
bool contains(const std::array<std::string_view, N>& table, std::string_view s) {
  return std::find(table.begin(), table.end(), s) != table.end();
}

class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  UniqueFd(UniqueFd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& o) noexcept {
    reset(std::exchange(o.fd_, -1));
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }
  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// The names of one folder, sorted in byte order. Names are stored NUL-terminated in one buffer so
// they can be handed to the *at system calls as they are.
struct Listing {
  struct Entry {
    uint32_t offset;
    uint32_t length;
    unsigned char type;  // d_type: DT_DIR, DT_LNK, DT_UNKNOWN, ...
  };
  std::string names;
  std::vector<Entry> entries;
  bool hasGit = false;        // an entry named ".git", of any kind
  bool hasGitIgnore = false;  // an entry named ".gitignore", of any kind

  const char* cName(const Entry& e) const { return names.data() + e.offset; }
  std::string_view name(const Entry& e) const { return {names.data() + e.offset, e.length}; }
};

// Reads every name of the open folder fd into out. Returns 0 or the errno of the failure.
int readListing(int fd, std::vector<char>& buffer, Listing& out) {
  out.names.clear();
  out.entries.clear();
  out.hasGit = out.hasGitIgnore = false;
  while (true) {
    ssize_t n = getdents64(fd, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    for (ssize_t off = 0; off < n;) {
      const auto* d = reinterpret_cast<const struct dirent64*>(buffer.data() + off);
      off += d->d_reclen;
      std::string_view name(d->d_name);
      if (name == "." || name == "..") continue;
      if (name == ".git") out.hasGit = true;
      if (name == ".gitignore") out.hasGitIgnore = true;
      out.entries.push_back(
          {static_cast<uint32_t>(out.names.size()), static_cast<uint32_t>(name.size()), d->d_type});
      out.names.append(name).push_back('\0');
    }
  }
  std::sort(out.entries.begin(), out.entries.end(),
            [&out](const Listing::Entry& a, const Listing::Entry& b) {
              return out.name(a) < out.name(b);
            });
  return 0;
}

// The path of a child: dir joined with a plain name, already in cleaned form when dir is.
void childPath(std::string& out, std::string_view dir, std::string_view name) {
  out.clear();
  if (dir != ".") {
    out.append(dir);
    if (dir != "/") out.push_back('/');
  }
  out.append(name);
}

// An open folder: its descriptor, or AT_FDCWD when statuses are read by full path.
struct Folder {
  int fd = AT_FDCWD;
  int statusOf(const char* name, const std::string& path, struct stat* st) const {
    return fd == AT_FDCWD ? fstatat(AT_FDCWD, path.c_str(), st, statusReadFlags)
                          : fstatat(fd, name, st, statusReadFlags);
  }
};

// Linux status records carry no file flags, so nothing is ever cloud-only here.
uint32_t fileFlags(const struct stat&) { return 0; }

void addStatWarning(Report& report, const std::string& path, int err) {
  report.Warnings.push_back("could not stat " + path + ": " + systemErrorText(err));
}

// The file rules for an entry whose status (not following links) is st.
void applyFileRules(const struct stat& st, const std::string& path, Report& report,
                    SizeBuckets& buckets) {
  if (S_ISLNK(st.st_mode)) {
    ++report.SymlinksSkipped;
    return;
  }
  if (!S_ISREG(st.st_mode)) return;
  ++report.FilesScanned;
  if (report.opts.SkipCloudOnly && isCloudOnly(fileFlags(st))) {
    ++report.CloudFilesSkipped;
    return;
  }
  const int64_t size = st.st_size;
  if (size == 0) {
    ++report.EmptyFilesSkipped;
    return;
  }
  if (size < report.opts.MinSize) {
    ++report.SmallFilesSkipped;
    return;
  }
  buckets[size].push_back(candidate{path, size, calculateFilePriority(path),
                                    static_cast<uint64_t>(st.st_dev),
                                    static_cast<uint64_t>(st.st_ino)});
}

bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// rel is a plain relative path: no empty, "." or ".." element.
bool isPlainRelative(std::string_view rel) {
  if (rel.empty()) return false;
  size_t start = 0;
  while (true) {
    size_t end = rel.find('/', start);
    std::string_view elem = rel.substr(start, end == std::string_view::npos ? end : end - start);
    if (elem.empty() || elem == "." || elem == "..") return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

// The part of path below dir when path is literally dir joined with plain names (the walk's own
// paths always are); false otherwise.
bool literalChild(std::string_view dir, std::string_view path, std::string_view& rel) {
  if (dir == ".") {
    rel = path;
  } else if (path.size() > dir.size() && path.substr(0, dir.size()) == dir &&
             (dir.back() == '/' || path[dir.size()] == '/')) {
    rel = path.substr(dir.back() == '/' ? dir.size() : dir.size() + 1);
  } else {
    return false;
  }
  return isPlainRelative(rel);
}

// Device numbers of the mounted pseudo file systems, from the process's mount table. Empty when
// the table cannot be read.
std::unordered_set<uint64_t> pseudoFileSystemDevices() {
  std::unordered_set<uint64_t> devices;
  UniqueFd fd(open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return devices;
  std::string table;
  char buf[16384];
  while (true) {
    ssize_t n = read(fd.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    table.append(buf, static_cast<size_t>(n));
  }
  // Each line: ID PARENT MAJOR:MINOR ROOT MOUNTPOINT OPTIONS [TAGS...] - FSTYPE SOURCE OPTIONS
  std::string_view rest(table);
  while (!rest.empty()) {
    size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    size_t f1 = line.find(' ');
    size_t f2 = f1 == std::string_view::npos ? f1 : line.find(' ', f1 + 1);
    size_t f3 = f2 == std::string_view::npos ? f2 : line.find(' ', f2 + 1);
    size_t sep = line.find(" - ");
    if (f3 == std::string_view::npos || sep == std::string_view::npos) continue;
    std::string_view fsType = line.substr(sep + 3);
    fsType = fsType.substr(0, fsType.find(' '));
    if (!contains(pseudoFileSystems, fsType)) continue;
    std::string numbers(line.substr(f2 + 1, f3 - f2 - 1));
    unsigned major = 0, minor = 0;
    if (sscanf(numbers.c_str(), "%u:%u", &major, &minor) == 2) {
      devices.insert(static_cast<uint64_t>(makedev(major, minor)));
    }
  }
  return devices;
}

// One walk from a root: the shared state of walkGitAware's recursion.
class Walker {
 public:
  Walker(std::stop_token stop, Report& report, SizeBuckets& buckets, const ProgressFunc& progress)
      : stop_(std::move(stop)),
        report_(report),
        buckets_(buckets),
        progress_(progress),
        pseudoDevices_(pseudoFileSystemDevices()),
        buffer_(64 * 1024) {
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') homeTrash_ = joinPath(home, homeTrashBelowHome);
  }

  // Walks the folder at path. openPath is what to open when parentFd is -1 (the root as given);
  // otherwise the folder is opened by name relative to parentFd.
  Status walk(const std::string& path, const std::string& openPath, int parentFd,
              const char* nameInParent, size_t depth, bool inRepo,
              const std::vector<gitIgnoreLayer>& layers) {
    if (stop_.stop_requested()) return cancelledError();

    UniqueFd fd;
    if (parentFd >= 0) {
      fd.reset(openat(parentFd, nameInParent, folderOpenFlags | O_NOFOLLOW));
    } else {
      // The root is listed even through a link; deeper folders never are.
      fd.reset(open(openPath.c_str(), folderOpenFlags | (depth == 0 ? 0 : O_NOFOLLOW)));
    }
    if (fd.get() < 0) {
      addReadWarning(depth == 0 ? openPath : path, errno);
      return std::nullopt;
    }
    if (depth == 0 && !pseudoDevices_.empty()) {
      struct stat st;
      if (fstat(fd.get(), &st) == 0 && pseudoDevices_.contains(st.st_dev)) return std::nullopt;
    }

    if (listings_.size() <= depth) listings_.emplace_back();
    Listing& listing = listings_[depth];
    if (int err = readListing(fd.get(), buffer_, listing); err != 0) {
      addReadWarning(depth == 0 ? openPath : path, err);
      return std::nullopt;
    }
    Folder folder;
    if (depth < heldFolderLimit) {
      folder.fd = fd.get();
    } else {
      fd.reset();
    }

    inRepo = inRepo || listing.hasGit;
    const std::vector<gitIgnoreLayer>* active = &layers;
    std::vector<gitIgnoreLayer> extended;
    std::string entryPath;
    if (inRepo && listing.hasGitIgnore) {
      childPath(entryPath, path, ".gitignore");
      if (auto ignorer = GitIgnore::compileFile(entryPath); ignorer.ok()) {
        extended = layers;
        extended.push_back(gitIgnoreLayer{path, std::move(ignorer.value())});
        active = &extended;
      }
    }

    const Options& opts = report_.opts;
    for (const Listing::Entry& entry : listing.entries) {
      if (stop_.stop_requested()) return cancelledError();
      const std::string_view name = listing.name(entry);
      const char* cName = listing.cName(entry);
      childPath(entryPath, path, name);
      const bool hidden = name[0] == '.';

      struct stat st;
      bool haveStatus = false;
      int statusError = 0;
      bool isFolder = entry.type == DT_DIR;
      if (entry.type == DT_UNKNOWN) {
        if (folder.statusOf(cName, entryPath, &st) == 0) {
          haveStatus = true;
          isFolder = S_ISDIR(st.st_mode);
        } else {
          statusError = errno;
        }
      }

      if (isFolder) {
        if (neverEntered(name, entryPath)) continue;
        if ((opts.SkipHidden && hidden) ||
            (opts.SkipDevFolders && contains(devFolderNames, name)) ||
            (opts.SkipSystem && isSystemDir(entryPath, std::string(name)))) {
          ++report_.FoldersSkipped;
          continue;
        }
        if (inRepo && gitIgnored(*active, entryPath)) continue;
        if (onPseudoFileSystem(folder, cName, entryPath, haveStatus ? &st : nullptr)) continue;
        if (Status s = walk(entryPath, entryPath, folder.fd == AT_FDCWD ? -1 : folder.fd, cName,
                            depth + 1, inRepo, *active)) {
          return s;
        }
        continue;
      }

      if (opts.SkipHidden && hidden) {
        ++report_.HiddenFilesSkipped;
        continue;
      }
      if (inRepo && gitIgnored(*active, entryPath)) continue;
      if (progress_) progress_(scanningPhase, report_.FilesScanned, 0, entryPath);
      if (!haveStatus && statusError == 0) {
        if (folder.statusOf(cName, entryPath, &st) == 0) {
          haveStatus = true;
        } else {
          statusError = errno;
        }
      }
      if (haveStatus) {
        applyFileRules(st, entryPath, report_, buckets_);
      } else {
        addStatWarning(report_, entryPath, statusError);
      }
    }
    return std::nullopt;
  }

 private:
  bool neverEntered(std::string_view name, const std::string& path) const {
    return contains(vcsDirNames, name) || contains(volumeMetaDirNames, name) ||
           name.starts_with(installerSandboxPrefix) || name == volumeTrashName ||
           name.starts_with(volumeTrashPrefix) || (!homeTrash_.empty() && path == homeTrash_);
  }

  // True when the folder is a pseudo file system's mount point. Reads its status without
  // triggering an automount, so an automount point is never mounted by the walk.
  bool onPseudoFileSystem(const Folder& folder, const char* name, const std::string& path,
                          const struct stat* known) const {
    if (pseudoDevices_.empty()) return false;
    struct stat st;
    if (known == nullptr) {
      if (folder.statusOf(name, path, &st) != 0) return false;  // opening it will say why
      known = &st;
    }
    return pseudoDevices_.contains(known->st_dev);
  }

  void addReadWarning(const std::string& path, int err) {
    report_.Warnings.push_back("could not read " + path + ": " + systemErrorText(err));
  }

  std::stop_token stop_;
  Report& report_;
  SizeBuckets& buckets_;
  const ProgressFunc& progress_;
  std::unordered_set<uint64_t> pseudoDevices_;
  std::string homeTrash_;
  std::vector<char> buffer_;      // getdents64 buffer, reused by every folder
  std::deque<Listing> listings_;  // one per depth, reused
};

}  // namespace

Status walkGitAware(std::stop_token stop, const std::string& dir, bool inRepo,
                    const std::vector<gitIgnoreLayer>& layers, Report& report, SizeBuckets& buckets,
                    const ProgressFunc& progress) {
  Walker walker(std::move(stop), report, buckets, progress);
  return walker.walk(cleanPath(dir), dir, -1, nullptr, 0, inRepo, layers);
}

Status scanOneLevel(std::stop_token stop, const std::string& dir, Report& report,
                    SizeBuckets& buckets) {
  UniqueFd fd(open(dir.c_str(), folderOpenFlags));
  Listing listing;
  int err = fd.get() < 0 ? errno : 0;
  if (err == 0) {
    std::vector<char> buffer(64 * 1024);
    err = readListing(fd.get(), buffer, listing);
  }
  if (err != 0) return Error{"error reading directory: " + dir + ": " + systemErrorText(err)};

  const std::string root = cleanPath(dir);
  std::string path;
  for (const Listing::Entry& entry : listing.entries) {
    if (stop.stop_requested()) return cancelledError();
    childPath(path, root, listing.name(entry));
    if (entry.type == DT_DIR) continue;
    struct stat st;
    if (fstatat(fd.get(), listing.cName(entry), &st, statusReadFlags) != 0) {
      addStatWarning(report, path, errno);
      continue;
    }
    if (S_ISDIR(st.st_mode)) continue;
    applyFileRules(st, path, report, buckets);
  }
  return std::nullopt;
}

void statEntry(const std::string& path, Report& report, SizeBuckets& buckets) {
  struct stat st;
  if (fstatat(AT_FDCWD, path.c_str(), &st, statusReadFlags) != 0) {
    addStatWarning(report, path, errno);
    return;
  }
  applyFileRules(st, path, report, buckets);
}

bool isSystemDir(const std::string& path, const std::string& name) {
  if (contains(systemRootPaths, path)) return true;
  const std::string lower = lowerCase(name);
  for (std::string_view suffix : bundleSuffixes) {
    if (endsWith(lower, suffix)) return true;
  }
  if (name != "Library") return false;
  const std::string parent = dirName(path);
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0' && cleanPath(home) == parent) return true;
  return contains(usersParents, dirName(parent));
}

bool gitIgnored(const std::vector<gitIgnoreLayer>& layers, const std::string& path) {
  for (const gitIgnoreLayer& layer : layers) {
    std::string_view rel;
    std::optional<std::string> computed;
    if (!literalChild(layer.dir, path, rel)) {
      computed = relPath(layer.dir, path);
      if (!computed) continue;
      rel = *computed;
    }
    if (rel == "." || rel == ".." || rel.starts_with("../")) continue;
    if (layer.ignorer != nullptr && layer.ignorer->ignored(rel)) return true;
  }
  return false;
}

bool isCloudOnly(uint32_t statusFlags) { return (statusFlags & datalessFlag) != 0; }

}  // namespace kelva
