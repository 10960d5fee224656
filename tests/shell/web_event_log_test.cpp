// The event log behind the web shell's event streams: order, late and reconnecting readers, and
// what is kept.

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "shell/web/event_log.h"

namespace kelva {
namespace {

using namespace std::chrono_literals;

// An absent result, which means the log has closed, flattens to an empty list just like an empty
// read.
std::vector<std::string> texts(const std::optional<std::vector<EventLog::Event>>& events) {
  std::vector<std::string> out;
  if (events) {
    for (const EventLog::Event& event : *events) out.push_back(event.text);
  }
  return out;
}

using Texts = std::vector<std::string>;

TEST(WebEventLog, TheFirstReaderGetsWhatCameBeforeItLaterReadersOnlyWhatFollows) {
  EventLog log;
  log.append("a");
  log.append("b");
  // nullopt means no resume point: the first reader of the log starts at its beginning, and the
  // second starts at its end.
  uint64_t first = log.openReader(std::nullopt);
  uint64_t second = log.openReader(std::nullopt);
  log.append("c");

  EXPECT_EQ(texts(log.read(first, 0ms)), (Texts{"a", "b", "c"}));
  EXPECT_EQ(texts(log.read(second, 0ms)), (Texts{"c"}));
  EXPECT_EQ(texts(log.read(second, 0ms)), Texts{});
}

TEST(WebEventLog, AReconnectingReaderResumesAfterTheLastEventItSaw) {
  EventLog log;
  uint64_t reader = log.openReader(std::nullopt);
  log.append("a");
  log.append("b");
  std::optional<std::vector<EventLog::Event>> seen = log.read(reader, 0ms);
  ASSERT_EQ(texts(seen), (Texts{"a", "b"}));
  log.closeReader(reader);
  log.append("c");
  log.append("d");

  // The reader resumes after a's id, so b, already read, comes again along with c and d.
  uint64_t again = log.openReader(seen->front().id);

  EXPECT_EQ(texts(log.read(again, 0ms)), (Texts{"b", "c", "d"}));
}

TEST(WebEventLog, UnreadEventsOfAConnectedReaderAreKeptBeyondTheLimit) {
  EventLog log(/*keepCount=*/2);
  uint64_t slow = log.openReader(std::nullopt);
  Texts all;
  for (int i = 0; i < 10; ++i) {
    all.push_back(std::to_string(i));
    log.append(all.back());
  }

  // With keepCount 2, all ten events stay while the connected reader has not yet read them.
  EXPECT_EQ(texts(log.read(slow, 0ms)), all);

  // Read, the events are trimmed to the limit: a reader resuming from the start gets the last two.
  log.closeReader(slow);
  // Opening at id 0 resumes from the start, and after the read and the close only the last
  // keepCount events remain.
  EXPECT_EQ(texts(log.read(log.openReader(uint64_t{0}), 0ms)), (Texts{"8", "9"}));
}

TEST(WebEventLog, AWaitingReadWakesForAnEventAndEndsWhenTheLogCloses) {
  EventLog log;
  uint64_t reader = log.openReader(std::nullopt);
  std::thread writer([&] {
    std::this_thread::sleep_for(20ms);
    log.append("late");
  });
  // The 60 s timeout is only an upper bound: the read returns as soon as the writer appends, after
  // about 20 ms.
  EXPECT_EQ(texts(log.read(reader, 60s)), (Texts{"late"}));
  writer.join();

  std::thread closer([&] {
    std::this_thread::sleep_for(20ms);
    log.close();
  });
  // close() ends a waiting read with nullopt rather than an empty list.
  EXPECT_FALSE(log.read(reader, 60s).has_value());
  closer.join();
}

}  // namespace
}  // namespace kelva
