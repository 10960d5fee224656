/*
 * Keeps a numbered event log that several readers read concurrently under one mutex. append
 * numbers each event, and the condition variable wakes readers blocked in read. Each reader's
 * position is the id of the last event it has read. trim drops events only once every reader is
 * past them and the count or byte limit is exceeded.
 */
#include "shell/web/event_log.h"

#include <algorithm>
#include <limits>

namespace kelva {

EventLog::EventLog(size_t keepCount, size_t keepBytes)
    : keepCount_(keepCount), keepBytes_(keepBytes) {}

void EventLog::append(std::string text) {
  {
    std::lock_guard lock(mu_);
    keptBytes_ += text.size();
    kept_.push_back(Event{++lastId_, std::move(text)});
    trim();
  }
  changed_.notify_all();
}

uint64_t EventLog::openReader(std::optional<uint64_t> lastSeen) {
  std::lock_guard lock(mu_);
  uint64_t position = lastId_;
  if (lastSeen) {
    // A resume point beyond lastId_ is clamped, so the reader waits for the next new event.
    position = std::min(*lastSeen, lastId_);
  } else if (!hadReader_ && !kept_.empty()) {
    // Only the first reader starts before the oldest kept event, so with ids 5..9 kept it starts
    // at 4 and reads 5..9.
    position = kept_.front().id - 1;
  }
  hadReader_ = true;
  uint64_t reader = nextReader_++;
  readers_[reader] = position;
  return reader;
}

std::optional<std::vector<EventLog::Event>> EventLog::read(uint64_t reader,
                                                           std::chrono::milliseconds wait) {
  std::unique_lock lock(mu_);
  auto found = readers_.find(reader);
  if (found == readers_.end()) {
    return std::nullopt;
  }
  uint64_t& position = found->second;
  // Returns after the timeout, or earlier when the log is closed or an event newer than position
  // arrives.
  changed_.wait_for(lock, wait, [&] { return closed_ || lastId_ > position; });
  if (closed_ && lastId_ <= position) {
    return std::nullopt;
  }
  // Ids in kept_ are consecutive; events a resuming reader missed before the oldest are gone.
  size_t first = kept_.empty() || position < kept_.front().id ? 0 : position + 1 - kept_.front().id;
  std::vector<Event> events(kept_.begin() + static_cast<std::ptrdiff_t>(first), kept_.end());
  // This reader no longer needs anything it just read, so trim may now drop it.
  position = lastId_;
  trim();
  return events;
}

void EventLog::closeReader(uint64_t reader) {
  std::lock_guard lock(mu_);
  readers_.erase(reader);
  trim();
}

void EventLog::close() {
  {
    std::lock_guard lock(mu_);
    closed_ = true;
  }
  changed_.notify_all();
}

void EventLog::trim() {
  // With no readers nothing is protected, and only the limits decide.
  uint64_t oldestNeeded = std::numeric_limits<uint64_t>::max();
  for (const auto& [reader, position] : readers_) {
    oldestNeeded = std::min(oldestNeeded, position + 1);
  }
  // Both conditions must hold: an event is unread by none and the log is over a limit. For
  // example, 65 read events with keepCount 64 drop the oldest one.
  while (!kept_.empty() && kept_.front().id < oldestNeeded &&
         (kept_.size() > keepCount_ || keptBytes_ > keepBytes_)) {
    keptBytes_ -= kept_.front().text.size();
    kept_.pop_front();
  }
}

}  // namespace kelva
