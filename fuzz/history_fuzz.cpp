// The history reader over any file content. The input is written as history.json under a
// temporary HOME and loaded. A file that loads must survive a round trip (the written text is
// valid UTF-8 JSON and reads back as the same records, cut to 50) and a Trash update of its first
// record; a file that does not load must give an error naming the file first.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "service/history.h"
#include "tests/service/recording_support.h"

using kelva::fuzz::check;

namespace {

kelva::test::TempHome& home() {
  static kelva::test::TempHome home;
  return home;
}

std::string textOf(const std::vector<kelva::ScanRecord>& records) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const kelva::ScanRecord& r : records) list.push_back(toJson(r));
  return list.dump();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = home().historyFile();
  kelva::test::writeFile(file, std::string(kelva::fuzz::bytesOf(data, size)));

  auto loaded = kelva::loadHistory();
  if (!loaded) {
    check(loaded.error().message.starts_with(file + ": "),
          "the error does not name the file first: " + loaded.error().message);
    return 0;
  }
  std::vector<kelva::ScanRecord> records = loaded.value();
  if (records.size() > kelva::kHistoryLimit) records.resize(kelva::kHistoryLimit);

  const std::string written = kelva::encodeHistory(records);
  kelva::fuzz::checkPageJson(written, "encodeHistory");
  check(!kelva::saveHistory(records), "saveHistory failed");
  auto reread = kelva::loadHistory();
  check(reread && textOf(reread.value()) == textOf(records), "the history did not read back");

  if (!records.empty()) {
    const kelva::ScanRecord& first = records.front();
    check(!kelva::updateScanTrashed(first.id, 1, 70000), "updateScanTrashed failed");
    auto updated = kelva::loadHistory();
    check(updated && !updated.value().empty(), "the updated history did not read back");
    const kelva::ScanRecord& after = updated.value().front();
    check(after.trashedFiles >= first.trashedFiles && after.trashedBytes >= first.trashedBytes,
          "a Trash update lowered the counts");
  }
  return 0;
}
