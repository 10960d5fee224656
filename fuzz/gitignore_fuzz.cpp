// The .gitignore compiler and matcher over any pattern text and any path. Input: the pattern
// file's text, then for each path to ask about a NUL byte and the path. Each path is asked as a
// file and as a folder (through a file inside it); each pattern line, stripped of its "!", "/"
// and trailing "/", is asked about too, so matching paths come up without the fuzzer finding them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gitignore.h"
#include "fuzz/fuzz_support.h"

using kelva::fuzz::check;

namespace {

std::vector<std::string> pathsToAsk(std::string_view patterns, std::string_view rest) {
  std::vector<std::string> paths;
  while (!rest.empty() && paths.size() < 16) {
    const size_t nul = rest.find('\0');
    paths.emplace_back(rest.substr(0, nul));
    rest = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
  }
  while (!patterns.empty() && paths.size() < 32) {
    const size_t end = patterns.find('\n');
    std::string_view line = patterns.substr(0, end);
    patterns = end == std::string_view::npos ? std::string_view() : patterns.substr(end + 1);
    if (line.starts_with('!')) line.remove_prefix(1);
    while (line.starts_with('/')) line.remove_prefix(1);
    while (line.ends_with('/') || line.ends_with('\r')) line.remove_suffix(1);
    if (!line.empty()) paths.emplace_back(line);
  }
  return paths;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input = kelva::fuzz::bytesOf(data, size);
  const size_t nul = input.find('\0');
  const std::string_view patterns = input.substr(0, nul);
  const std::string_view rest =
      nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);

  const auto matcher = kelva::GitIgnore::compile(patterns);
  check(matcher != nullptr, "compile returned no matcher");
  for (const std::string& path : pathsToAsk(patterns, rest)) {
    const bool asFile = matcher->ignored(path);
    check(matcher->ignored(path) == asFile, "the same question got two answers");
    // Taken as a folder the path may go either way; asking walks the folder-matching code.
    matcher->ignored(path + "/f");
  }
  return 0;
}
