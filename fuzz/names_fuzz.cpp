// File names of any bytes (UTF-8 or not) through the copy-score functions and through every JSON
// writer whose text reaches the page or a kept file: the engine's report, the scan:done event
// with its rows, and the history file. The input is one name (it may hold "/").
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/priority.h"
#include "engine/report.h"
#include "engine/report_json.h"
#include "engine/unicode_case.h"
#include "fuzz/fuzz_support.h"
#include "service/bridge.h"
#include "service/history.h"
#include "service/rows.h"

using kelva::fuzz::check;
using kelva::fuzz::checkPageJson;

namespace {

void checkScores(const std::string& name) {
  const std::string stem = kelva::nameStem(name);
  check(kelva::lowerCase(stem) == stem, "nameStem is not lower case");
  for (const kelva::marker& m : kelva::copyMarkers(stem)) {
    check(!m.stem.empty() && m.stem.size() < stem.size() && stem.starts_with(m.stem),
          "a marker's stem is not a proper prefix of the stem");
    check(m.seq >= 0, "a negative sequence number");
  }
  const int64_t score = kelva::calculateFilePriority(name);
  check(score == 0 || score == 300 || score == 500 || score >= 1000, "score out of its range");
  if (name.find('/') == std::string::npos && !name.empty()) {
    check(kelva::calculateFilePriority("/home/someone/Downloads/" + name) == score,
          "the folder changed the score of a name");
  }
}

kelva::FileRef file(const std::string& path, char hex) {
  auto f = std::make_shared<kelva::FileInfo>();
  f->Path = path;
  f->Checksum = std::string(64, hex);
  f->Size = 70000;
  f->Priority = kelva::calculateFilePriority(path);
  return f;
}

// A report with two groups: the name beside its marked copy, and the name's stem as a folder.
kelva::Report reportWith(const std::string& root, const std::string& name) {
  kelva::Report report;
  report.Root = root;
  report.Roots = {root, root + "/" + name};
  for (const auto& [paths, hex] :
       {std::pair{std::vector<std::string>{root + "/" + name, root + "/b/" + name + " (2)"}, 'a'},
        std::pair{std::vector<std::string>{root + "/" + name + "/x.bin",
                                           root + "/" + kelva::nameStem(name) + " copy.bin",
                                           root + "/x/" + name},
                  'b'}}) {
    kelva::Group g;
    g.Checksum = std::string(64, hex);
    for (const std::string& path : paths) g.Files.push_back(file(path, hex));
    kelva::rankWithinGroup(g.Files);
    g.Size = g.Files.front()->Size;
    g.Keep = g.Files.front();
    g.Delete.assign(g.Files.begin() + 1, g.Files.end());
    if (hex == 'b') g.Ambiguous = g.Files;
    report.Groups.push_back(std::move(g));
  }
  report.Warnings = {"could not read " + root + "/" + name + ": permission denied"};
  report.FilesScanned = 5;
  return report;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string name(kelva::fuzz::bytesOf(data, size));
  checkScores(name);

  const std::string root = "/home/someone/Desktop";
  const kelva::Report report = reportWith(root, name);
  checkPageJson(kelva::reportToJson(report), "reportToJson");

  for (const char* mode : {"quick", "deep"}) {
    const kelva::ScanRows rows = kelva::buildRows(report, "scan-1", mode, report.Roots);
    checkPageJson(
        kelva::eventMessage("scan:done", {{"id", "scan-1"}, {"result", toJson(rows.result)}}),
        "scan:done event");
    kelva::ScanRecord record = kelva::historyRecord(rows.result);
    checkPageJson(kelva::encodeHistory({record}), "encodeHistory");
  }
  return 0;
}
