/*
 * Folds "/"-separated paths by text alone. cleanPath splits on "/" and rebuilds the path one
 * element at a time. joinPath, dirName and relPath all pass their input through cleanPath, so each
 * returns cleaned text. relPath walks the elements the two paths share, then climbs out of the
 * rest of base with "..".
 */
#include "engine/paths.h"

#include <vector>

namespace kelva {

std::string cleanPath(std::string_view path) {
  if (path.empty()) return ".";
  const bool rooted = path[0] == '/';
  std::string out;
  out.reserve(path.size());
  if (rooted) out.push_back('/');
  // Length of the part of out that ".." may never remove: "/" or a run of leading "../".
  size_t floor = out.size();
  size_t i = 0;
  while (i < path.size()) {
    size_t end = path.find('/', i);
    if (end == std::string_view::npos) end = path.size();
    std::string_view elem = path.substr(i, end - i);
    i = end + 1;
    if (elem.empty() || elem == ".") continue;
    if (elem == "..") {
      // For example, "a/b/.." cuts "a/b" at its last "/" to give "a", and "../x/.." stops at the
      // floor of 2 and gives "..".
      if (out.size() > floor) {
        size_t cut = out.rfind('/');
        // Drop the last element and the separator before it (keep the root's "/").
        out.resize(cut == std::string::npos || cut < floor ? floor : cut);
      } else if (!rooted) {
        // A relative path may climb above its start, so ".." is kept and becomes the new floor. At
        // the root of an absolute path ".." is dropped, so "/../a" gives "/a".
        if (!out.empty()) out.push_back('/');
        out.append("..");
        floor = out.size();
      }
      continue;
    }
    // No separator goes right after the root's "/" or at the start of a relative path.
    if (out.size() > (rooted ? 1u : 0u)) out.push_back('/');
    out.append(elem);
  }
  if (out.empty()) return ".";
  return out;
}

std::string joinPath(std::string_view dir, std::string_view name) {
  if (dir.empty() && name.empty()) return "";
  if (dir.empty()) return cleanPath(name);
  if (name.empty()) return cleanPath(dir);
  std::string joined;
  joined.reserve(dir.size() + 1 + name.size());
  // A doubled "/" is folded by cleanPath: joinPath("a", "/b") gives "a/b", not "/b".
  joined.append(dir).push_back('/');
  joined.append(name);
  return cleanPath(joined);
}

std::string baseName(std::string_view path) {
  if (path.empty()) return ".";
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  if (path.empty()) return "/";
  size_t slash = path.rfind('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  return std::string(path);
}

std::string dirName(std::string_view path) {
  size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  // The slash is kept so that "/x" gives cleanPath("/") = "/" rather than ".".
  return cleanPath(path.substr(0, slash + 1));
}

std::optional<std::string> relPath(std::string_view basePath, std::string_view targetPath) {
  std::string base = cleanPath(basePath);
  std::string target = cleanPath(targetPath);
  if (base == target) return ".";
  // With an empty base, every element of target counts as unshared.
  if (base == ".") base.clear();
  const bool baseRooted = !base.empty() && base[0] == '/';
  const bool targetRooted = !target.empty() && target[0] == '/';
  if (baseRooted != targetRooted) return std::nullopt;

  // Step over the leading elements the two paths share.
  size_t b0 = 0, bi = 0, t0 = 0, ti = 0;
  const size_t bl = base.size(), tl = target.size();
  while (true) {
    while (bi < bl && base[bi] != '/') ++bi;
    while (ti < tl && target[ti] != '/') ++ti;
    if (std::string_view(target).substr(t0, ti - t0) != std::string_view(base).substr(b0, bi - b0))
      break;
    if (bi < bl) ++bi;
    if (ti < tl) ++ti;
    b0 = bi;
    t0 = ti;
    if (b0 >= bl && t0 >= tl) break;
  }
  // A base that climbs above the shared part cannot be walked back lexically.
  if (std::string_view(base).substr(b0, bi - b0) == "..") return std::nullopt;
  std::string rel;
  if (b0 != bl) {
    rel = "..";
    // Each "/" left in base adds one ".." for the element after it: base "a/b/c" with target "a/d"
    // gives "../../d".
    for (size_t k = b0; k < bl; ++k) {
      if (base[k] == '/') rel.append("/..");
    }
    if (t0 != tl) {
      rel.push_back('/');
      rel.append(target, t0, std::string::npos);
    }
    return rel;
  }
  // Base is wholly shared, so the rest of target is the answer: base "a" with target "a/b/c" gives
  // "b/c".
  return target.substr(t0);
}

}  // namespace kelva
