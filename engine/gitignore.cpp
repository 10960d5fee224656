// .gitignore patterns, matched the way git matches them: on bytes, the last matching pattern of a
// file deciding. The common shapes ("name", "*.ext", "/path/to/name") are compared as text; every
// other pattern becomes an RE2 expression (Latin-1 mode, so one byte is one character) over the
// last path element when it has no folder part, else over the whole path relative to the file's
// folder. Those expressions are also gathered in one RE2::Set per kind, so a path costs one pass.
#include "engine/gitignore.h"

#include <fcntl.h>
#include <re2/re2.h>
#include <re2/set.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/system_error.h"

namespace kelva {
namespace {

// A byte range of a bracket expression, both ends included.
struct ByteRange {
  unsigned char lo;
  unsigned char hi;
};

// One pattern line, compiled.
struct Rule {
  bool negate = false;
  bool dirOnly = false;
  bool byName = false;  // matched against the last element only
  std::unique_ptr<RE2> re;
};

RE2::Options matcherOptions() {
  RE2::Options o;
  o.set_encoding(RE2::Options::EncodingLatin1);
  o.set_dot_nl(true);
  o.set_log_errors(false);
  return o;
}

void appendByte(std::string& re, unsigned char c) {
  static const char kHex[] = "0123456789abcdef";
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') {
    re.push_back(static_cast<char>(c));
    return;
  }
  re.append("\\x{");
  re.push_back(kHex[c >> 4]);
  re.push_back(kHex[c & 15]);
  re.push_back('}');
}

// The ASCII ranges of a "[:name:]" class inside brackets; false for an unknown name.
bool namedClassRanges(std::string_view name, std::vector<ByteRange>& out) {
  struct Named {
    std::string_view name;
    std::vector<ByteRange> ranges;
  };
  static const std::vector<Named> kClasses = {
      {"alnum", {{'0', '9'}, {'A', 'Z'}, {'a', 'z'}}},
      {"alpha", {{'A', 'Z'}, {'a', 'z'}}},
      {"blank", {{'\t', '\t'}, {' ', ' '}}},
      {"cntrl", {{0x00, 0x1f}, {0x7f, 0x7f}}},
      {"digit", {{'0', '9'}}},
      {"graph", {{0x21, 0x7e}}},
      {"lower", {{'a', 'z'}}},
      {"print", {{0x20, 0x7e}}},
      {"punct", {{0x21, 0x2f}, {0x3a, 0x40}, {0x5b, 0x60}, {0x7b, 0x7e}}},
      {"space", {{0x09, 0x0d}, {' ', ' '}}},
      {"upper", {{'A', 'Z'}}},
      {"xdigit", {{'0', '9'}, {'A', 'F'}, {'a', 'f'}}},
  };
  for (const Named& c : kClasses) {
    if (c.name == name) {
      out.insert(out.end(), c.ranges.begin(), c.ranges.end());
      return true;
    }
  }
  return false;
}

// Translates the bracket expression starting at glob[i] == '['. On success appends a class that
// never matches "/" and moves i past the closing "]"; false when the bracket is not closed.
bool translateBracket(std::string_view glob, size_t& i, std::string& re) {
  size_t j = i + 1;
  bool negate = false;
  if (j < glob.size() && (glob[j] == '!' || glob[j] == '^')) {
    negate = true;
    ++j;
  }
  std::vector<ByteRange> ranges;
  bool first = true;
  while (true) {
    if (j >= glob.size()) return false;
    unsigned char c = static_cast<unsigned char>(glob[j]);
    if (c == ']' && !first) break;
    first = false;
    if (c == '[' && j + 1 < glob.size() && glob[j + 1] == ':') {
      size_t close = glob.find(":]", j + 2);
      if (close != std::string_view::npos &&
          namedClassRanges(glob.substr(j + 2, close - (j + 2)), ranges)) {
        j = close + 2;
        continue;
      }
    }
    if (c == '\\') {
      if (++j >= glob.size()) return false;
      c = static_cast<unsigned char>(glob[j]);
    }
    ++j;
    unsigned char hi = c;
    if (j + 1 < glob.size() && glob[j] == '-' && glob[j + 1] != ']') {
      ++j;
      if (glob[j] == '\\' && ++j >= glob.size()) return false;
      hi = static_cast<unsigned char>(glob[j]);
      ++j;
    }
    if (c <= hi) ranges.push_back({c, hi});  // a reversed range matches nothing
  }
  i = j + 1;

  // A bracket never matches the separator: negated classes exclude it, positive ones lose it.
  std::vector<ByteRange> items;
  for (ByteRange r : ranges) {
    if (negate || r.hi < '/' || r.lo > '/') {
      items.push_back(r);
      continue;
    }
    if (r.lo < '/') items.push_back({r.lo, '/' - 1});
    if (r.hi > '/') items.push_back({'/' + 1, r.hi});
  }
  if (negate) items.push_back({'/', '/'});
  if (items.empty()) {
    re.append("[^\\x00-\\x{ff}]");  // matches no byte at all
    return true;
  }
  re.append(negate ? "[^" : "[");
  for (ByteRange r : items) {
    appendByte(re, r.lo);
    if (r.hi != r.lo) {
      re.push_back('-');
      appendByte(re, r.hi);
    }
  }
  re.push_back(']');
  return true;
}

// Translates one path element of a pattern ("*", "?", brackets, "\" escapes, literal bytes).
bool translateElement(std::string_view glob, std::string& re) {
  for (size_t i = 0; i < glob.size();) {
    char c = glob[i];
    if (c == '*') {
      re.append("[^/]*");
      ++i;
    } else if (c == '?') {
      re.append("[^/]");
      ++i;
    } else if (c == '[') {
      if (!translateBracket(glob, i, re)) return false;
    } else if (c == '\\') {
      if (i + 1 >= glob.size()) return false;  // a pattern may not end in a lone backslash
      appendByte(re, static_cast<unsigned char>(glob[i + 1]));
      i += 2;
    } else {
      appendByte(re, static_cast<unsigned char>(c));
      ++i;
    }
  }
  return true;
}

// Splits on "/" that is not escaped by a backslash.
std::vector<std::string_view> splitElements(std::string_view s) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\') {
      ++i;
    } else if (s[i] == '/') {
      parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  parts.push_back(s.substr(start));
  return parts;
}

// The regular expression of one pattern (already without "!" and trailing "/"), or false when the
// pattern cannot match anything. byName is set when the pattern has no folder part: it then
// matches a name at any depth, so its expression is meant for the last path element alone.
bool patternToRegex(std::string_view pattern, std::string& re, bool& byName) {
  // A "/" at the start or in the middle ties the pattern to this file's folder; otherwise it may
  // match a name at any depth.
  bool anchored = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '\\') {
      ++i;
    } else if (pattern[i] == '/') {
      anchored = true;
      break;
    }
  }
  if (!pattern.empty() && pattern[0] == '/') pattern.remove_prefix(1);
  if (pattern.empty()) return false;

  std::vector<std::string_view> elems = splitElements(pattern);
  const size_t n = elems.size();
  byName = !anchored;
  bool separatorDone = true;  // no "/" is owed before the first element
  for (size_t i = 0; i < n; ++i) {
    if (elems[i] == "**") {
      if (n == 1) {
        re.append(".*");
      } else if (i == n - 1) {
        re.append(separatorDone ? ".*" : "/.*");  // "x/**": everything inside x
      } else {
        if (!separatorDone) re.push_back('/');
        re.append("(?:.*/)?");  // "**/x", "a/**/x": zero or more folders
        separatorDone = true;
      }
      continue;
    }
    if (!separatorDone) re.push_back('/');
    if (!translateElement(elems[i], re)) return false;
    separatorDone = false;
  }
  return true;
}

// Removes trailing blanks unless the last one is escaped with a backslash.
std::string_view trimTrailingSpaces(std::string_view line) {
  while (!line.empty() && line.back() == ' ') {
    size_t backslashes = 0;
    for (size_t k = line.size() - 1; k > 0 && line[k - 1] == '\\'; --k) ++backslashes;
    if (backslashes % 2 == 1) break;
    line.remove_suffix(1);
  }
  return line;
}

// True when pattern has no wildcard, bracket or escape: it matches its own text only.
bool isLiteral(std::string_view pattern) {
  return pattern.find_first_of("*?[\\") == std::string_view::npos;
}

// The last literal pattern of one text: of all of them, and of those that may match a file.
struct LastRules {
  int any = -1;
  int file = -1;
};
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using LiteralTable = std::unordered_map<std::string, LastRules, TextHash, std::equal_to<>>;

// The patterns of one kind (by name or by path) of a file, and their combined automaton.
struct PatternGroup {
  RE2::Set set{matcherOptions(), RE2::ANCHOR_BOTH};
  std::vector<int> rules;    // set index -> rule index
  bool usable = false;       // the set compiled
  std::string alternation;   // every pattern as one expression, while adding
  std::unique_ptr<RE2> any;  // that expression compiled: a quick "no pattern matches"
};

class CompiledGitIgnore final : public GitIgnore {
 public:
  explicit CompiledGitIgnore(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    while (!text.empty()) {
      size_t nl = text.find('\n');
      std::string_view line = text.substr(0, nl);
      text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
      addLine(line);
    }
    for (PatternGroup* g : {&byName_, &byPath_}) {
      if (g->rules.empty()) continue;
      g->usable = g->set.Compile();
      g->any = std::make_unique<RE2>(g->alternation, matcherOptions());
      if (!g->any->ok()) g->any.reset();
      g->alternation = std::string();
    }
  }

  bool ignored(std::string_view relPath) const override {
    if (rules_.empty()) return false;
    size_t slash = relPath.rfind('/');
    if (slash != std::string_view::npos && insideIgnoredFolder(relPath.substr(0, slash))) {
      return true;
    }
    return verdict(relPath, false) == Verdict::kIgnored;
  }

 private:
  enum class Verdict { kNone, kIgnored, kKept };

  // True when folder or one of the folders above it is ignored: an ignored folder hides everything
  // inside it, whatever later patterns say. A walk asks about the entries of one folder in a row,
  // so the last answer per matcher is kept for the calling thread.
  bool insideIgnoredFolder(std::string_view folder) const {
    struct Memo {
      uint64_t owner = 0;
      std::string folder;
      bool ignored = false;
    };
    thread_local std::array<Memo, 8> memos;
    Memo& memo = memos[id_ % memos.size()];
    if (memo.owner == id_ && memo.folder == folder) return memo.ignored;
    bool ignored = false;
    for (size_t end = folder.find('/');; end = folder.find('/', end + 1)) {
      if (verdict(folder.substr(0, end), true) == Verdict::kIgnored) {
        ignored = true;
        break;
      }
      if (end == std::string_view::npos) break;
    }
    memo.owner = id_;
    memo.folder.assign(folder);
    memo.ignored = ignored;
    return ignored;
  }

  void addLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') return;
    line = trimTrailingSpaces(line);
    Rule rule;
    if (!line.empty() && line[0] == '!') {
      rule.negate = true;
      line.remove_prefix(1);
    }
    if (!line.empty() && line.back() == '/') {
      rule.dirOnly = true;
      line.remove_suffix(1);
    }
    std::string re;
    if (line.empty() || !patternToRegex(line, re, rule.byName)) return;
    // The common shapes need no regular expression: "name", "*.ext" and "/path/to/name".
    const int index = static_cast<int>(rules_.size());
    if (rule.byName && isLiteral(line)) {
      noteLiteral(exactNames_, line, index, rule.dirOnly);
      rules_.push_back(std::move(rule));
      return;
    }
    if (rule.byName && line[0] == '*' && isLiteral(line.substr(1))) {
      nameSuffixes_.emplace_back(line.substr(1), index);
      rules_.push_back(std::move(rule));
      return;
    }
    if (!rule.byName && isLiteral(line)) {
      noteLiteral(exactPaths_, line[0] == '/' ? line.substr(1) : line, index, rule.dirOnly);
      rules_.push_back(std::move(rule));
      return;
    }
    rule.re = std::make_unique<RE2>(re, matcherOptions());
    if (!rule.re->ok()) return;
    PatternGroup& group = rule.byName ? byName_ : byPath_;
    std::string setError;
    if (group.set.Add(re, &setError) != static_cast<int>(group.rules.size())) return;
    group.rules.push_back(index);
    if (!group.alternation.empty()) group.alternation.push_back('|');
    group.alternation.append("(?:").append(re).push_back(')');
    rules_.push_back(std::move(rule));
  }

  // The decision of the last pattern that matches text, where text is a folder when isDir.
  Verdict verdict(std::string_view text, bool isDir) const {
    int last = -1;
    auto consider = [&](int r) {
      if (r > last && (isDir || !rules_[r].dirOnly)) last = r;
    };
    size_t slash = text.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? text : text.substr(slash + 1);
    for (const auto& [table, key] :
         {std::pair{&exactNames_, name}, std::pair{&exactPaths_, text}}) {
      if (auto it = table->find(key); it != table->end()) {
        consider(isDir ? it->second.any : it->second.file);
      }
    }
    for (const auto& [suffix, r] : nameSuffixes_) {
      if (name.ends_with(suffix)) consider(r);
    }
    matchGroup(byName_, name, consider);
    matchGroup(byPath_, text, consider);
    if (last < 0) return Verdict::kNone;
    return rules_[last].negate ? Verdict::kKept : Verdict::kIgnored;
  }

  // Calls consider with the rule index of every pattern of group that matches text.
  template <typename Consider>
  void matchGroup(const PatternGroup& group, std::string_view text, Consider&& consider) const {
    if (group.rules.empty()) return;
    // Most names match no pattern at all: one plain match settles that without collecting hits.
    if (group.any != nullptr && !RE2::FullMatch(text, *group.any)) return;
    if (group.usable) {
      thread_local std::vector<int> hits;
      hits.clear();
      RE2::Set::ErrorInfo info{};
      if (group.set.Match(text, &hits, &info)) {
        for (int i : hits) consider(group.rules[i]);
        return;
      }
      if (info.kind == RE2::Set::kNoError) return;
      // The set's automaton ran out of memory: ask the patterns one by one.
    }
    for (int r : group.rules) {
      if (RE2::FullMatch(text, *rules_[r].re)) consider(r);
    }
  }

  static inline std::atomic<uint64_t> nextId_{1};
  const uint64_t id_ = nextId_++;  // never reused, unlike an address
  static void noteLiteral(LiteralTable& table, std::string_view text, int index, bool dirOnly) {
    LastRules& last = table[std::string(text)];
    last.any = index;
    if (!dirOnly) last.file = index;
  }

  std::vector<Rule> rules_;
  LiteralTable exactNames_;
  LiteralTable exactPaths_;
  std::vector<std::pair<std::string, int>> nameSuffixes_;  // "*" + literal: (literal, rule)
  PatternGroup byName_;
  PatternGroup byPath_;
};

}  // namespace

std::shared_ptr<const GitIgnore> GitIgnore::compile(std::string_view text) {
  return std::make_shared<CompiledGitIgnore>(text);
}

Result<std::shared_ptr<const GitIgnore>> GitIgnore::compileFile(const std::string& path) {
  // Only a regular file is read: never a link, and never a named pipe, which would block.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return Error{path + ": " + systemErrorText(errno)};
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  struct stat st;
  if (fstat(fd, &st) != 0) return Error{path + ": " + systemErrorText(errno)};
  if (!S_ISREG(st.st_mode)) return Error{path + ": not a regular file"};
  std::string text;
  char buf[16384];
  while (true) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Error{path + ": " + systemErrorText(errno)};
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  return compile(text);
}

}  // namespace kelva
