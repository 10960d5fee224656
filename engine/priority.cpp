// Copy scores from file names. The copy-marker patterns run in RE2's Latin-1 mode: every marker
// character is ASCII, so the matches are the same as in UTF-8 mode for valid names, and a name
// that is not valid UTF-8 is still matched byte by byte instead of not at all.
#include "engine/priority.h"

#include <re2/re2.h>

#include <array>
#include <charconv>
#include <limits>
#include <string>
#include <unordered_set>

#include "engine/paths.h"
#include "engine/unicode_case.h"

namespace kelva {
namespace {

struct markerPattern {
  RE2 re;
  bool firm;
};

RE2::Options patternOptions() {
  RE2::Options o;
  o.set_encoding(RE2::Options::EncodingLatin1);
  o.set_log_errors(false);
  return o;
}

// RE2's \s is [\t\n\f\r ], \d is [0-9], and "." does not match a line feed.
const std::array<markerPattern, 3>& markerPatterns() {
  static const std::array<markerPattern, 3> patterns = {{
      {RE2(R"(^(.*?)\s*\((\d+)\)$)", patternOptions()), true},  // parenCopyPattern
      {RE2(R"(^(.*?)[\s._-]+copy(?:[\s._-]+(\d+))?$)", patternOptions()), true},  // wordCopyPattern
      {RE2(R"(^(.*?)[\s._-](\d+)$)", patternOptions()), false},  // numberSuffixPattern
  }};
  return patterns;
}

constexpr std::string_view kCopyWords[] = {"copy",   "copy of", "duplicate", "dup",
                                           "backup", "bak",     "temp",      "tmp"};
constexpr std::string_view kLaterSuffixes[] = {"download", "downloaded", "new", "latest",
                                               "final",    "v2",         "v3",  "updated"};

// Digits that do not fit a signed 64-bit number, and a missing number, count as 1.
int64_t parseSeq(std::string_view digits) {
  int64_t seq = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), seq);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return 1;
  return seq;
}

// 1000 + seq, held at the largest int64 instead of overflowing.
int64_t markerScore(int64_t seq) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  return seq > kMax - 1000 ? kMax : 1000 + seq;
}

}  // namespace

std::string nameStem(std::string_view path) {
  std::string name = lowerCase(baseName(path));
  if (size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
  return name;
}

std::vector<marker> copyMarkers(std::string_view stem) {
  std::vector<marker> markers;
  const re2::StringPiece text(stem.data(), stem.size());
  for (const markerPattern& p : markerPatterns()) {
    re2::StringPiece before, number;
    if (!RE2::FullMatch(text, p.re, &before, &number) || before.empty()) continue;
    markers.push_back(marker{std::string(before.data(), before.size()),
                             parseSeq(std::string_view(number.data(), number.size())), p.firm});
  }
  return markers;
}

int64_t calculateFilePriority(std::string_view path) {
  const std::string stem = nameStem(path);
  for (const marker& m : copyMarkers(stem)) {
    if (m.firm) return markerScore(m.seq);
  }
  for (std::string_view word : kCopyWords) {
    if (stem.find(word) != std::string::npos) return 500;
  }
  for (std::string_view suffix : kLaterSuffixes) {
    if (std::string_view(stem).ends_with(suffix)) return 300;
  }
  return 0;
}

void rankWithinGroup(std::vector<FileRef>& files) {
  std::unordered_set<std::string> stems;
  for (const FileRef& f : files) stems.insert(nameStem(f->Path));
  for (FileRef& f : files) {
    for (const marker& m : copyMarkers(nameStem(f->Path))) {
      if (stems.contains(m.stem)) {
        f->Priority = markerScore(m.seq);
        break;
      }
    }
  }
}

}  // namespace kelva
