// ScanPaths: walk -> size buckets -> hash list -> hashing workers -> checksum groups -> keeper
// choice -> group order.
//
// Threads: the walk, the collector, grouping and every progress call run on the calling thread.
// Hashing runs on one feeder thread and up to 32 worker threads that share a hashJobs record: a
// read-only hash list, one result slot per entry, and two queues. Those threads hold the record
// through a shared_ptr and are never joined, so ScanPaths can return the moment a stop is
// requested while workers still finish the file in hand.
#include "engine/scan.h"

#include <algorithm>
#include <condition_variable>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

#include "engine/checksum.h"
#include "engine/keeper.h"
#include "engine/priority.h"
#include "engine/system_error.h"
#include "engine/walk.h"

namespace kelva {
namespace {

constexpr size_t maxHashWorkers = 32;

// The outcome of hashing one entry of the hash list.
struct hashed {
  std::string sum;
  Status err;
};

// Hands indexes from the feeder to the workers. It holds no buffer: an index offered stays with
// the feeder until a worker takes it. Each side waits on a condition of its own and wakes one
// waiter of the other side, so a hand-off costs two wake-ups however many workers are idle.
class jobQueue {
 public:
  // Offers i and waits until a worker has taken it. Returns false, with i withdrawn, when stop is
  // requested first.
  bool put(size_t i, std::stop_token stop) {
    std::unique_lock lock(mu_);
    offered_ = i;
    offerMade_.notify_one();
    if (!offerTaken_.wait(lock, stop, [&] { return !offered_; })) {
      offered_.reset();
      return false;
    }
    return true;
  }

  // No further offers: waiting and later takers get nothing.
  void close() {
    std::lock_guard lock(mu_);
    closed_ = true;
    offerMade_.notify_all();
  }

  // The next offered index, or nothing once the queue is closed and no offer is pending. Waits.
  std::optional<size_t> take() {
    std::unique_lock lock(mu_);
    offerMade_.wait(lock, [&] { return offered_ || closed_; });
    std::optional<size_t> i = std::exchange(offered_, std::nullopt);
    if (i) offerTaken_.notify_one();  // the feeder waits for this hand-off
    return i;
  }

 private:
  std::mutex mu_;
  std::condition_variable offerMade_;       // workers wait here
  std::condition_variable_any offerTaken_;  // the feeder waits here, or for a stop
  std::optional<size_t> offered_;
  bool closed_ = false;
};

// Carries the indexes of finished hashes from the workers to the collector. It has room for every
// index, so a worker never waits on it.
class completionQueue {
 public:
  explicit completionQueue(size_t capacity) { done_.reserve(capacity); }

  void post(size_t i) {
    std::lock_guard lock(mu_);
    done_.push_back(i);
    cv_.notify_one();
  }

  // The next finished index in order of completion, or nothing once stop is requested. Waits.
  std::optional<size_t> next(std::stop_token stop) {
    std::unique_lock lock(mu_);
    if (!cv_.wait(lock, stop, [&] { return read_ < done_.size(); })) return std::nullopt;
    return done_[read_++];
  }

 private:
  std::mutex mu_;
  std::condition_variable_any cv_;
  std::vector<size_t> done_;
  size_t read_ = 0;
};

// What the feeder, the workers and the collector share. The list is not changed once built; each
// slot is written by one worker before its index is posted and read by the collector only after
// taking that index from the completion queue, whose lock orders the two.
struct hashJobs {
  explicit hashJobs(std::vector<candidate> files)
      : list(std::move(files)), slots(list.size()), completions(list.size()) {}

  const std::vector<candidate> list;
  std::vector<hashed> slots;
  jobQueue jobs;
  completionQueue completions;
};

void feedJobs(std::shared_ptr<hashJobs> h, std::stop_token stop) {
  for (size_t i = 0; i < h->list.size(); ++i) {
    if (!h->jobs.put(i, stop)) break;
  }
  h->jobs.close();
}

void hashFiles(std::shared_ptr<hashJobs> h) {
  std::vector<unsigned char> buffer;
  while (std::optional<size_t> i = h->jobs.take()) {
    Result<std::string> sum = calculateChecksum(h->list[*i].path, buffer);
    hashed& slot = h->slots[*i];
    if (sum) {
      slot.sum = std::move(sum).value();
    } else {
      slot.err = sum.error();
    }
    h->completions.post(*i);
  }
}

// Starts the workers and the feeder, detached. On failure the workers already started are told
// to end and the error is returned.
Status startHashing(const std::shared_ptr<hashJobs>& h, std::stop_token stop) {
  try {
    for (size_t k = hashWorkerCount(h->list.size()); k > 0; --k) {
      std::thread(hashFiles, h).detach();
    }
    std::thread(feedJobs, h, stop).detach();
  } catch (const std::system_error& e) {
    h->jobs.close();
    return Error{"could not start hashing: " + systemErrorText(e.code().value())};
  }
  return std::nullopt;
}

// The candidates that share their size with another one, by path. Empties buckets.
std::vector<candidate> buildHashList(SizeBuckets& buckets) {
  std::vector<candidate> list;
  for (auto& [size, files] : buckets) {
    if (files.size() < 2) continue;
    std::move(files.begin(), files.end(), std::back_inserter(list));
  }
  buckets.clear();
  std::sort(list.begin(), list.end(),
            [](const candidate& a, const candidate& b) { return a.path < b.path; });
  return list;
}

// Hashes every entry of list, calling progress after each completion. Returns the filled slots,
// or cancelledError() as soon as stop is requested.
Result<std::shared_ptr<hashJobs>> hashAll(std::stop_token stop, std::vector<candidate> list,
                                          const ProgressFunc& progress) {
  auto h = std::make_shared<hashJobs>(std::move(list));
  if (Status s = startHashing(h, stop)) return *s;
  const int64_t n = static_cast<int64_t>(h->list.size());
  for (int64_t k = 1; k <= n; ++k) {
    if (stop.stop_requested()) return cancelledError();
    std::optional<size_t> i = h->completions.next(stop);
    if (!i) return cancelledError();
    if (progress) progress("hashing", k, n, h->list[*i].path);
  }
  return h;
}

// Adds the groups of equal checksums, each ranked, ordered and split into roles.
void groupByChecksum(const hashJobs& h, Report& report) {
  std::unordered_map<std::string, std::vector<FileRef>> byChecksum;
  for (size_t i = 0; i < h.list.size(); ++i) {
    const candidate& c = h.list[i];
    const hashed& slot = h.slots[i];
    if (slot.err) {
      report.Warnings.push_back("could not process " + c.path + ": " + slot.err->message);
      continue;
    }
    report.FilesHashed++;
    report.BytesHashed += c.size;
    byChecksum[slot.sum].push_back(
        std::make_shared<FileInfo>(FileInfo{c.path, slot.sum, c.size, c.priority, c.dev, c.ino}));
  }
  for (auto& [checksum, files] : byChecksum) {
    if (files.size() < 2) continue;
    rankWithinGroup(files);
    sortFiles(files);
    report.Groups.push_back(classify(checksum, std::move(files)));
  }
  sortGroups(report.Groups);
}

}  // namespace

size_t hashWorkerCount(size_t n) { return std::clamp<size_t>(n, 1, maxHashWorkers); }

Result<Report> ScanPaths(std::stop_token stop, const std::vector<std::string>& roots,
                         const Options& opts, const ProgressFunc& progress) {
  if (roots.empty()) return Error{"no paths to scan"};

  Report report;
  report.Root = roots.front();
  report.Roots = roots;
  report.opts = opts;

  SizeBuckets buckets;
  for (const std::string& root : roots) {
    Status s = opts.Recursive ? walkGitAware(stop, root, false, {}, report, buckets, progress)
                              : scanOneLevel(stop, root, report, buckets);
    if (s) return *s;
  }

  Result<std::shared_ptr<hashJobs>> hashedFiles = hashAll(stop, buildHashList(buckets), progress);
  if (!hashedFiles) return hashedFiles.error();

  groupByChecksum(*hashedFiles.value(), report);
  return report;
}

}  // namespace kelva
