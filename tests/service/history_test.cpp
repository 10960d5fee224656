/*
 * Tests the scan history kept as JSON under a temporary home: its exact encoding, local-time
 * stamps, loading and its error messages, trimming, trash counts and concurrent writers.
 * recordScan puts a new record first and stamps startedAt, updateScanTrashed adds to the counts of
 * the first record with a matching id, and loadHistory reads the file back. A file that cannot be
 * read or parsed makes every operation fail with the same path-prefixed message and is left as it
 * was. ZoneGuard pins TZ for the timestamp tests.
 */
#include "service/history.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <regex>
#include <thread>

#include "service/app.h"
#include "service/local_time.h"
#include "tests/service/recording_support.h"

namespace kelva {
namespace {

using test::readFile;
using test::writeFile;

// A minimal quick-scan record; the counts, startedAt and human-readable sizes keep their defaults.
ScanRecord record(const std::string& id) {
  ScanRecord r;
  r.id = id;
  r.mode = "quick";
  r.roots = {"/h/Desktop"};
  r.shortLabel = "Desktop";
  return r;
}

// Sets TZ for one test and restores it afterwards.
struct ZoneGuard {
  // tzset makes the C library reread TZ at once, so local-time conversions in the same test use
  // the new zone; the destructor restores the old value, or unsets it if there was none.
  explicit ZoneGuard(const char* zone) {
    if (const char* old = std::getenv("TZ")) previous = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ZoneGuard() {
    if (previous) {
      ::setenv("TZ", previous->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  std::optional<std::string> previous;
};

TEST(History, EncodesTheFileByteForByte) {
  ScanRecord first = record("scan-2");
  first.mode = "deep";
  // One root holds characters that are escaped below, the other the byte 0xFF, which is not valid
  // UTF-8.
  first.roots = {"/srv/a<b>&c", "/bad\xFFname"};
  first.shortLabel = "/srv/a<b>&c";
  first.startedAt = "2025-01-31T14:05:09+01:00";
  first.filesScanned = 12;
  first.duplicateGroups = 3;
  first.reclaimable = 1536;
  first.humanReclaimable = "1.50 KB";
  first.trashedFiles = 1;
  first.trashedBytes = 1024;
  first.humanTrashed = "1.00 KB";
  ScanRecord second = record("scan-1");
  second.roots.clear();
  EXPECT_EQ(encodeHistory({first, second}),
            "[\n"
            "  {\n"
            "    \"id\": \"scan-2\",\n"
            "    \"mode\": \"deep\",\n"
            "    \"roots\": [\n"
            "      \"/srv/a\\u003cb\\u003e\\u0026c\",\n"
            "      \"/bad\xEF\xBF\xBDname\"\n"
            "    ],\n"
            "    \"shortLabel\": \"/srv/a\\u003cb\\u003e\\u0026c\",\n"
            "    \"startedAt\": \"2025-01-31T14:05:09+01:00\",\n"
            "    \"filesScanned\": 12,\n"
            "    \"duplicateGroups\": 3,\n"
            "    \"reclaimable\": 1536,\n"
            "    \"humanReclaimable\": \"1.50 KB\",\n"
            "    \"trashedFiles\": 1,\n"
            "    \"trashedBytes\": 1024,\n"
            "    \"humanTrashed\": \"1.00 KB\"\n"
            "  },\n"
            "  {\n"
            "    \"id\": \"scan-1\",\n"
            "    \"mode\": \"quick\",\n"
            "    \"roots\": [],\n"
            "    \"shortLabel\": \"Desktop\",\n"
            "    \"startedAt\": \"\",\n"
            "    \"filesScanned\": 0,\n"
            "    \"duplicateGroups\": 0,\n"
            "    \"reclaimable\": 0,\n"
            "    \"humanReclaimable\": \"\",\n"
            "    \"trashedFiles\": 0,\n"
            "    \"trashedBytes\": 0,\n"
            "    \"humanTrashed\": \"\"\n"
            "  }\n"
            "]");
  // An empty history encodes as null, not [].
  EXPECT_EQ(encodeHistory({}), "null");
}

TEST(History, StampsLocalTimeWithOffsetOrZ) {
  // 2025-01-31 13:05:09.750 UTC
  const auto when = std::chrono::system_clock::time_point(std::chrono::milliseconds(1738328709750));
  // POSIX TZ offsets count west as positive, so CET-1 is UTC+1 and NST+3:30 is UTC-3:30: 13:05:09
  // minus 3:30 gives 09:35:09. The .750 seconds are dropped, and UTC is written as Z.
  const struct {
    const char* zone;
    const char* text;
  } cases[] = {
      {"UTC0", "2025-01-31T13:05:09Z"},
      {"CET-1", "2025-01-31T14:05:09+01:00"},
      {"NST+3:30", "2025-01-31T09:35:09-03:30"},
  };
  for (const auto& c : cases) {
    ZoneGuard zone(c.zone);
    EXPECT_EQ(rfc3339Local(when), c.text) << c.zone;
  }
}

TEST(History, FirstScanCreatesTheFileAndListScansGoesFromNullToTheRecord) {
  test::TempHome home;
  test::RecordingDesktop desktop;
  App app(desktop, "v1");
  CallResult before = app.call("ListScans", nlohmann::json::array());
  EXPECT_FALSE(before.error);
  EXPECT_TRUE(before.result.is_null());

  // recordScan stamps startedAt itself, since record() leaves it empty; pinning UTC makes the
  // stamp end in Z.
  ZoneGuard zone("UTC0");
  Result<ScanRecord> stored = recordScan(record("scan-1"));
  ASSERT_TRUE(stored) << stored.error().message;
  EXPECT_TRUE(std::regex_match(stored->startedAt, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")))
      << stored->startedAt;
  EXPECT_EQ(readFile(home.historyFile()), encodeHistory({stored.value()}));

  CallResult after = app.call("ListScans", nlohmann::json::array());
  EXPECT_FALSE(after.error);
  ASSERT_TRUE(after.result.is_array());
  ASSERT_EQ(after.result.size(), 1u);
  EXPECT_EQ(after.result[0], toJson(stored.value()));
}

TEST(History, KeepsTheFiftyNewest) {
  test::TempHome home;
  // Each new record goes first, so after 51 writes scan-51 leads and scan-1, the 51st, has been
  // dropped.
  for (int i = 1; i <= 51; ++i) ASSERT_TRUE(recordScan(record("scan-" + std::to_string(i))));
  Result<std::vector<ScanRecord>> history = loadHistory();
  ASSERT_TRUE(history);
  ASSERT_EQ(history->size(), 50u);
  EXPECT_EQ(history->front().id, "scan-51");
  EXPECT_EQ(history->back().id, "scan-2");
}

TEST(History, AHandEditedLongFileIsListedWholeUntilTheNextWrite) {
  test::TempHome home;
  std::vector<ScanRecord> sixty;
  for (int i = 0; i < 60; ++i) sixty.push_back(record("scan-" + std::to_string(i)));
  std::string text = "[";
  for (size_t i = 0; i < sixty.size(); ++i) text += (i ? "," : "") + toJson(sixty[i]).dump();
  writeFile(home.historyFile(), text + "]");
  // Loading does not trim, so all 60 hand-written records come back.
  ASSERT_EQ(loadHistory()->size(), 60u);
  // No record matches, yet the update still rewrites the file, trimmed to the first 50 in file
  // order, scan-0 to scan-49; a false Status means no error.
  ASSERT_FALSE(updateScanTrashed("nothing matches", 1, 1));
  Result<std::vector<ScanRecord>> trimmed = loadHistory();
  ASSERT_EQ(trimmed->size(), 50u);
  EXPECT_EQ(trimmed->back().id, "scan-49");
}

TEST(History, ReadsMissingMembersAsEmptyAndIgnoresOthers) {
  test::TempHome home;
  // Unknown members such as extra are ignored, a null roots reads as empty, and a null element
  // becomes a record with every field empty or zero.
  writeFile(home.historyFile(), R"([{"id": "scan-7", "extra": {"a": 1}, "roots": null}, null])");
  Result<std::vector<ScanRecord>> history = loadHistory();
  ASSERT_TRUE(history) << history.error().message;
  ASSERT_EQ(history->size(), 2u);
  EXPECT_EQ(history.value()[0].id, "scan-7");
  EXPECT_TRUE(history.value()[0].roots.empty());
  EXPECT_EQ(history.value()[0].trashedBytes, 0);
  EXPECT_EQ(history.value()[1].id, "");
}

TEST(History, AnUnreadableHistoryIsAnErrorAndIsNeverReplaced) {
  test::TempHome home;
  const struct {
    std::string content;
    std::string message;  // after the path and ": "
  } cases[] = {
      {"{not json",
       "parse error at line 1, column 3: syntax error while parsing object key - invalid "
       "literal; last read: '{no'; expected string literal"},
      {"{\"id\": \"x\"}", "not a list of scan records"},
      {"[{\"filesScanned\": \"many\"}]", "record 1: \"filesScanned\" must be an integer"},
      {"[{}, {\"roots\": \"/h\"}]", "record 2: \"roots\" must be a list of strings"},
      {"[1.5]", "record 1: a scan record must be an object"},
      // Cut off in the middle of the second record, as a write interrupted by a crash would be
      // if it were not written whole to a temporary file first.
      {R"([{"id": "scan-2"}, {"id": "scan-1", "roots": ["/ho)",
       "parse error at line 1, column 51: syntax error while parsing value - invalid string: "
       "missing closing quote; last read: '\"/ho'"},
  };
  for (const auto& c : cases) {
    writeFile(home.historyFile(), c.content);
    // Each message is the history path, then ": ", then the reason; record numbers count from 1.
    const std::string expected = home.historyFile() + ": " + c.message;
    Result<std::vector<ScanRecord>> history = loadHistory();
    ASSERT_FALSE(history) << c.content;
    EXPECT_EQ(history.error().message, expected);
    Result<ScanRecord> stored = recordScan(record("scan-9"));
    ASSERT_FALSE(stored);
    EXPECT_EQ(stored.error().message, expected);
    // The Status holds the error when there is one, so here it must be set.
    Status update = updateScanTrashed("scan-9", 1, 1);
    ASSERT_TRUE(update);
    EXPECT_EQ(update->message, expected);
    EXPECT_EQ(readFile(home.historyFile()), c.content);
  }
}

TEST(History, HistoryAsAFolderIsAReadError) {
  test::TempHome home;
  std::filesystem::create_directories(home.historyFile());
  Result<std::vector<ScanRecord>> history = loadHistory();
  ASSERT_FALSE(history);
  // A folder in place of the file gives the "cannot read" form of the message, not a parse error.
  EXPECT_EQ(history.error().message, home.historyFile() + ": cannot read: is a directory");
}

TEST(History, TrashedCountsAddUpOnTheFirstMatchingRecord) {
  test::TempHome home;
  ASSERT_TRUE(recordScan(record("scan-1")));
  ASSERT_TRUE(recordScan(record("scan-2")));
  ASSERT_TRUE(recordScan(record("scan-1")));  // the same id twice: only the first is updated
  // Index 0 is the newest scan-1 and takes both updates: 3 + 2 = 5 files and 5 × 1048576 = 5242880
  // bytes, shown as 5.00 MB.
  ASSERT_FALSE(updateScanTrashed("scan-1", 3, 3 * 1048576));
  ASSERT_FALSE(updateScanTrashed("scan-1", 2, 2 * 1048576));
  Result<std::vector<ScanRecord>> history = loadHistory();
  ASSERT_TRUE(history);
  ASSERT_EQ(history->size(), 3u);
  EXPECT_EQ(history.value()[0].trashedFiles, 5);
  EXPECT_EQ(history.value()[0].trashedBytes, 5242880);
  EXPECT_EQ(history.value()[0].humanTrashed, "5.00 MB");
  EXPECT_EQ(history.value()[1].trashedFiles, 0);
  EXPECT_EQ(history.value()[2].trashedFiles, 0);
  // A record that was never updated keeps an empty humanTrashed.
  EXPECT_EQ(history.value()[2].humanTrashed, "");
}

TEST(History, AnUpdateWithoutAFileWritesNull) {
  test::TempHome home;
  ASSERT_FALSE(updateScanTrashed("scan-1", 1, 100));
  // With no history file the update writes the encoding of an empty history, "null", which loads
  // as an empty list.
  EXPECT_EQ(readFile(home.historyFile()), "null");
  Result<std::vector<ScanRecord>> history = loadHistory();
  ASSERT_TRUE(history);
  EXPECT_TRUE(history->empty());
}

TEST(History, WithoutHomeEveryOperationFails) {
  test::TempHome home;
  ::unsetenv("HOME");
  // Each operation fails with the same message when HOME is unset, saveHistory of an empty list
  // included.
  EXPECT_EQ(loadHistory().error().message, "$HOME is not defined");
  EXPECT_EQ(recordScan(record("scan-1")).error().message, "$HOME is not defined");
  EXPECT_EQ(updateScanTrashed("scan-1", 1, 1)->message, "$HOME is not defined");
  EXPECT_EQ(saveHistory({})->message, "$HOME is not defined");
}

// A scan being recorded while a move updates the history: neither change is lost.
TEST(HistoryConcurrency, RecordAndUpdateNeverOverlap) {
  test::TempHome home;
  ASSERT_TRUE(recordScan(record("scan-0")));
  // Any error from either thread is counted; none is allowed.
  std::atomic<int> failures = 0;
  std::thread recorder([&] {
    for (int i = 1; i <= 30; ++i) {
      if (!recordScan(record("scan-" + std::to_string(i)))) ++failures;
    }
  });
  std::thread mover([&] {
    for (int i = 0; i < 30; ++i) {
      if (updateScanTrashed("scan-0", 1, 1024)) ++failures;
    }
  });
  recorder.join();
  mover.join();
  EXPECT_EQ(failures, 0);
  // 30 + 1 = 31 records stay under the limit of 50, so scan-0 stays last, and its thirty updates
  // of 1024 bytes sum to 30720 bytes, 30.00 KB, only if no update was lost.
  Result<std::vector<ScanRecord>> history = loadHistory();
  ASSERT_TRUE(history);
  ASSERT_EQ(history->size(), 31u);
  EXPECT_EQ(history->back().id, "scan-0");
  EXPECT_EQ(history->back().trashedFiles, 30);
  EXPECT_EQ(history->back().humanTrashed, "30.00 KB");
}

}  // namespace
}  // namespace kelva
