// The events on their way to the page's event streams: a numbered log that each stream reads in
// order, from a position of its own. Any thread may call any method.
//
// A stream that connects starts with the next event; only the very first stream also gets the
// events kept from before it, so a scan started before any page listened is not lost. A stream
// that reconnects names the last event it saw and resumes after it. Events that a connected stream
// has not read yet are never dropped; beyond those, the newest keepCount events (at most keepBytes
// of text) are kept for reconnecting streams. A stream that drops and reconnects misses a few
// events at most, so the defaults keep little: the log stops growing after a few scans.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kelva {

class EventLog {
 public:
  struct Event {
    uint64_t id;  // 1 for the first event, then counting up
    std::string text;
  };

  explicit EventLog(size_t keepCount = 64, size_t keepBytes = size_t{4} << 20);

  // Adds one event; wakes the readers. Does not wait for them.
  void append(std::string text);

  // A new reader. lastSeen: the id of the last event a reconnecting stream received.
  uint64_t openReader(std::optional<uint64_t> lastSeen);
  // The events after the reader's position, in order, waiting up to wait for the first one; an
  // empty list when none came. nullopt once the log is closed and the reader has read everything,
  // or when the reader is unknown.
  std::optional<std::vector<Event>> read(uint64_t reader, std::chrono::milliseconds wait);
  // Forgets the reader; its unread events may then be dropped.
  void closeReader(uint64_t reader);

  // Ends every reader once it has read what is there; wakes those waiting.
  void close();

 private:
  // Drops kept events that no reader still needs, down to the limits. REQUIRES: mu_ held.
  void trim();

  const size_t keepCount_;
  const size_t keepBytes_;

  std::mutex mu_;
  std::condition_variable changed_;
  std::deque<Event> kept_;  // consecutive ids, oldest first
  size_t keptBytes_ = 0;
  uint64_t lastId_ = 0;
  std::map<uint64_t, uint64_t> readers_;  // reader -> id of the last event it has read
  uint64_t nextReader_ = 1;
  bool hadReader_ = false;
  bool closed_ = false;
};

}  // namespace kelva
