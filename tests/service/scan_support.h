// Helpers for driving the scan lifecycle in tests: engines that return a prepared report or wait
// for the test, and a quick scan run through the method table from start to its ending event.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "service/app.h"
#include "tests/service/recording_support.h"

namespace kelva::test {

// A report whose groups hold the given files: in each, the first is the keeper, the others are
// copies to delete. Sizes are taken as given (the disk is not asked).
Report reportOf(const std::vector<std::vector<std::pair<std::string, int64_t>>>& groups);

// An engine that sends one "scanning" report and returns report, with each file's device and
// inode read from the disk at that moment.
ScanEngine returning(Report report);

// Lets a test hold engines inside ScanPaths until it opens the gate or the scan is cancelled.
class Gate {
 public:
  // Blocks until open() or a stop request; true when opened.
  bool wait(std::stop_token stop);
  // Blocks until count engines have entered wait() in all.
  void waitEntered(int count = 1);
  void open();
  // Makes later waits block again (engines already past the gate go on).
  void close();

 private:
  std::mutex mu_;
  std::condition_variable_any changed_;
  bool opened_ = false;
  int entered_ = 0;
};

// Calls method with args through the method table; fails the test on an error.
nlohmann::ordered_json callOk(App& app, const std::string& method, const nlohmann::json& args);

// Starts a quick scan of Desktop (which must exist) and waits for its ending event.
Event runQuickScan(App& app, RecordingShell& shell);

}  // namespace kelva::test
