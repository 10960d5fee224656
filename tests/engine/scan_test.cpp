/*
 * Tests ScanPaths on real files in a per-test temp folder. The scan walks the roots and counts or
 * skips files. It hashes only files that share a size with another, then groups equal checksums,
 * classifies each group and reports progress through a callback. The fixture records every
 * progress call and lets a test act inside it, removing or replacing files mid-walk or requesting
 * a stop. Later tests cover the hashing pool: progress counts in order, and a stop that returns
 * while workers still hold files.
 */
#include "engine/scan.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "engine/checksum.h"

namespace kelva {
namespace {

namespace fs = std::filesystem;

// One recorded progress call: the phase name, the count done and the total for that phase, and the
// path just reached.
struct progressCall {
  std::string phase;
  int64_t done, total;
  std::string path;
};

class ScanTest : public ::testing::Test {
 protected:
  // MinSize 1 lets the one-byte test files count. The folder name holds the process id and test
  // name so concurrent runs stay apart.
  void SetUp() override {
    dir_ = (fs::temp_directory_path() /
            ("kelva-scan-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name()))
               .string();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    opts_.MinSize = 1;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Creates any missing parent folders, so rel may name a subfolder, and returns the full path.
  std::string write(const std::string& rel, const std::string& content) {
    std::string path = dir_ + "/" + rel;
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  // Scans roots, recording every progress call; onProgress runs inside the callback.
  Result<Report> scan(const std::vector<std::string>& roots,
                      std::function<void(const progressCall&)> onProgress = nullptr) {
    // The callback captures the fixture by reference, so calls_ fills in the order ScanPaths makes
    // the calls, and onProgress sees each call only after it is stored.
    return ScanPaths(
        stop_.get_token(), roots, opts_,
        [&](const std::string& phase, int64_t done, int64_t total, const std::string& path) {
          calls_.push_back({phase, done, total, path});
          if (onProgress) onProgress(calls_.back());
        });
  }

  std::vector<progressCall> hashingCalls() const {
    std::vector<progressCall> out;
    for (const progressCall& c : calls_) {
      if (c.phase == "hashing") out.push_back(c);
    }
    return out;
  }

  std::string dir_;
  Options opts_;
  std::stop_source stop_;
  std::vector<progressCall> calls_;
};

std::vector<std::string> pathsOf(const std::vector<FileRef>& files) {
  std::vector<std::string> out;
  for (const FileRef& f : files) out.push_back(f->Path);
  return out;
}

using ScanPathsTest = ScanTest;

// An empty root list fails at once, as an error rather than a cancellation, before any progress is
// reported.
TEST_F(ScanPathsTest, RefusesAnEmptyRootListWithoutProgress) {
  Result<Report> r = scan({});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message, "no paths to scan");
  EXPECT_FALSE(r.error().cancelled);
  EXPECT_TRUE(calls_.empty());
}

// Sizes 1, 2 and 3 are all different, so no file is hashed and none is opened after the walk. The
// report also carries the options and roots it was given.
TEST_F(ScanPathsTest, ReadsNothingWhenNoSizeIsShared) {
  std::string a = write("a", "1");
  write("b", "22");
  write("c", "333");
  // a has been examined when the walk reaches b; had it been opened later there'd be a warning.
  Result<Report> r = scan({dir_}, [&](const progressCall& c) {
    if (c.path.ends_with("/b")) fs::remove(a);
  });
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_TRUE(hashingCalls().empty());
  EXPECT_EQ(r->FilesScanned, 3);
  EXPECT_EQ(r->FilesHashed, 0);
  EXPECT_EQ(r->BytesHashed, 0);
  EXPECT_TRUE(r->Groups.empty());
  EXPECT_TRUE(r->Warnings.empty());
  EXPECT_EQ(r->Root, dir_);
  EXPECT_EQ(r->Roots, std::vector<std::string>{dir_});
  EXPECT_EQ(r->opts.MinSize, 1);
}

// Equal size alone sends both files to hashing: 2 files and 8 bytes are read, but no group forms
// since the checksums differ. The two progress calls count 1 and 2 of 2, with the paths in either
// order.
TEST_F(ScanPathsTest, HashesFilesOfEqualSizeEvenWhenTheyDiffer) {
  std::string a = write("a", "aaaa");
  std::string b = write("b", "bbbb");
  Result<Report> r = scan({dir_});
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r->FilesHashed, 2);
  EXPECT_EQ(r->BytesHashed, 8);
  EXPECT_TRUE(r->Groups.empty());
  std::vector<progressCall> hashing = hashingCalls();
  ASSERT_EQ(hashing.size(), 2u);
  EXPECT_EQ(hashing[0].done, 1);
  EXPECT_EQ(hashing[1].done, 2);
  EXPECT_EQ(hashing[0].total, 2);
  EXPECT_EQ(hashing[1].total, 2);
  EXPECT_EQ((std::set<std::string>{hashing[0].path, hashing[1].path}),
            (std::set<std::string>{a, b}));
}

// a, b and c are all 4 bytes, so c is queued for hashing, while d.txt has a size of its own.
// Spoiling c gives exactly one warning, and c counts in neither FilesHashed nor BytesHashed. Its
// hashing progress call still happens, ending at 3 of 3.
TEST_F(ScanPathsTest, LeavesOutAFileThatCannotBeReadAfterTheWalk) {
  struct Case {
    std::string name;
    std::function<void(const std::string&)> spoil;
    std::string cause;
  };
  const Case cases[] = {
      {"vanished", [](const std::string& p) { fs::remove(p); }, "no such file or directory"},
      {"replaced by a link",
       [this](const std::string& p) {
         fs::remove(p);
         fs::create_symlink(dir_ + "/a.bin", p);
       },
       "too many levels of symbolic links"},
      {"replaced by a pipe",
       [](const std::string& p) {
         fs::remove(p);
         ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0);
       },
       "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty folder and an empty call log; write recreates the folder.
    fs::remove_all(dir_);
    calls_.clear();
    std::string a = write("a.bin", "same");
    std::string b = write("b.bin", "same");
    std::string spoilt = write("c.bin", "diff");
    write("d.txt", "other size");
    // c.bin has passed the file test when the walk reaches d.txt.
    Result<Report> r = scan({dir_}, [&](const progressCall& call) {
      if (call.path.ends_with("/d.txt")) c.spoil(spoilt);
    });
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_EQ(r->Warnings,
              std::vector<std::string>{"could not process " + spoilt + ": " + c.cause});
    EXPECT_EQ(r->FilesHashed, 2);
    EXPECT_EQ(r->BytesHashed, 8);
    ASSERT_EQ(r->Groups.size(), 1u);
    EXPECT_EQ(pathsOf(r->Groups[0].Files), (std::vector<std::string>{a, b}));
    std::vector<progressCall> hashing = hashingCalls();
    ASSERT_EQ(hashing.size(), 3u);
    EXPECT_EQ(hashing.back().done, 3);
    EXPECT_EQ(hashing.back().total, 3);
  }
}

// The link shares a's inode, so it is hashed but becomes an alias: nothing to delete or review and
// no bytes freed.
TEST_F(ScanPathsTest, TakesHardLinksForAliases) {
  std::string a = write("a", "content");
  std::string b = dir_ + "/b";
  fs::create_hard_link(a, b);
  Result<Report> r = scan({dir_});
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r->FilesHashed, 2);
  ASSERT_EQ(r->Groups.size(), 1u);
  const Group& g = r->Groups[0];
  EXPECT_EQ(g.Keep->Path, a);
  EXPECT_EQ(pathsOf(g.Aliases), std::vector<std::string>{b});
  EXPECT_TRUE(g.Delete.empty());
  EXPECT_FALSE(NeedsReview(g));
  EXPECT_EQ(Reclaimable(g), 0);
}

// The same file is found once through each root, so FilesScanned is 2. The second sighting is an
// alias of the first and frees nothing.
TEST_F(ScanPathsTest, ReachesFilesOfOverlappingRootsTwice) {
  std::string x = write("sub/x", "only one");
  Result<Report> r = scan({dir_, dir_ + "/sub"});
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r->FilesScanned, 2);
  ASSERT_EQ(r->Groups.size(), 1u);
  const Group& g = r->Groups[0];
  EXPECT_EQ(pathsOf(g.Files), (std::vector<std::string>{x, x}));
  EXPECT_EQ(pathsOf(g.Aliases), std::vector<std::string>{x});
  EXPECT_EQ(Reclaimable(g), 0);
}

// Bytes freed: big frees 20, and a and b free 10 each, ordered between themselves by checksum. The
// two same.txt files tie on name score, so they go to review, free 0 and come last. Totals: 3
// deletes, 1 review, 40 bytes.
TEST_F(ScanPathsTest, OrdersGroupsByBytesFreedThenChecksum) {
  write("big.txt", std::string(20, 'c'));
  write("big (1).txt", std::string(20, 'c'));
  std::string a = write("a.txt", std::string(10, 'a'));
  write("a (1).txt", std::string(10, 'a'));
  std::string b = write("b.txt", std::string(10, 'b'));
  write("b (1).txt", std::string(10, 'b'));
  write("x/same.txt", std::string(30, 'r'));
  write("y/same.txt", std::string(30, 'r'));
  Result<Report> r = scan({dir_});
  ASSERT_TRUE(r.ok()) << r.error().message;
  ASSERT_EQ(r->Groups.size(), 4u);
  // The checksums are computed here because which of a's and b's sorts lower depends on the hash
  // values.
  std::string sumA = calculateChecksum(a).value(), sumB = calculateChecksum(b).value();
  const auto& [lowSum, highSum] = sumA < sumB ? std::pair(sumA, sumB) : std::pair(sumB, sumA);
  EXPECT_EQ(r->Groups[0].Keep->Path, dir_ + "/big.txt");
  EXPECT_EQ(pathsOf(r->Groups[0].Delete), std::vector<std::string>{dir_ + "/big (1).txt"});
  EXPECT_EQ(r->Groups[1].Checksum, lowSum);
  EXPECT_EQ(r->Groups[2].Checksum, highSum);
  EXPECT_EQ(pathsOf(r->Groups[3].Ambiguous),
            (std::vector<std::string>{dir_ + "/x/same.txt", dir_ + "/y/same.txt"}));
  EXPECT_EQ(DeleteCount(r.value()), 3);
  EXPECT_EQ(ReviewCount(r.value()), 1);
  EXPECT_EQ(TotalReclaimable(r.value()), 40);
  for (const Group& g : r->Groups) {
    for (const FileRef& f : g.Files) EXPECT_EQ(f->Checksum, g.Checksum);
  }
}

// Without recursion, a root that can't be listed ends the whole scan with an error, not a warning.
TEST_F(ScanPathsTest, EndsWhenAOneLevelRootCannotBeListed) {
  opts_.Recursive = false;
  Result<Report> r = scan({dir_, dir_ + "/missing"});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message,
            "error reading directory: " + dir_ + "/missing: no such file or directory");
}

// The cases give 1 for 0, the count itself for 2 and 32, and 32 for 100.
TEST(HashWorkerCount, FollowsTheHashListUpTo32) {
  EXPECT_EQ(hashWorkerCount(0), 1u);
  EXPECT_EQ(hashWorkerCount(2), 2u);
  EXPECT_EQ(hashWorkerCount(32), 32u);
  EXPECT_EQ(hashWorkerCount(100), 32u);
}

using ScanConcurrency = ScanTest;

// The stop is requested in the first progress call and takes effect before the next entry. Exactly
// one call is recorded, and hashing never starts.
TEST_F(ScanConcurrency, StopsTheWalkAtTheNextEntry) {
  for (int i = 0; i < 20; ++i) write("f" + std::to_string(i), "same");
  Result<Report> r = scan({dir_}, [&](const progressCall&) { stop_.request_stop(); });
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error().cancelled);
  EXPECT_EQ(r.error().message, "scan cancelled");
  EXPECT_EQ(calls_.size(), 1u);
  EXPECT_TRUE(hashingCalls().empty());
}

// Each pair has its own size of i + 1 bytes, so every file is hashed and each pair forms a group
// whose "(1)" copy is deleted. Though the hashing runs on several workers, progress counts arrive
// in strict order from 1 to 100, with each path once.
TEST_F(ScanConcurrency, HashesManyFilesOnThePool) {
  for (int i = 0; i < 50; ++i) {
    std::string content(static_cast<size_t>(i + 1), 'x');
    write("d" + std::to_string(i % 7) + "/f" + std::to_string(i), content);
    write("d" + std::to_string(i % 5) + "/f" + std::to_string(i) + " (1)", content);
  }
  Result<Report> r = scan({dir_});
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r->FilesHashed, 100);
  EXPECT_EQ(r->Groups.size(), 50u);
  EXPECT_EQ(DeleteCount(r.value()), 50);
  std::vector<progressCall> hashing = hashingCalls();
  ASSERT_EQ(hashing.size(), 100u);
  std::set<std::string> paths;
  for (size_t k = 0; k < hashing.size(); ++k) {
    EXPECT_EQ(hashing[k].done, static_cast<int64_t>(k + 1));
    EXPECT_EQ(hashing[k].total, 100);
    paths.insert(hashing[k].path);
  }
  EXPECT_EQ(paths.size(), 100u);
}

// The files of this process's open descriptors that lie in dir.
std::set<std::string> openFilesIn(const std::string& dir) {
  std::set<std::string> open;
  for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    // A descriptor that closes between listing and reading its link sets ec and is skipped instead
    // of throwing.
    fs::path target = fs::read_symlink(fd.path(), ec);
    if (!ec && target.string().starts_with(dir + "/")) open.insert(target.string());
  }
  return open;
}

// Each large file is 8 GiB and sparse, so hashing it takes seconds while the small pair finishes
// first. The stop is requested on the first hashing call, which the test expects to name a small
// file.
TEST_F(ScanConcurrency, ReturnsOnStopWithoutWaitingForFilesInHand) {
  // Two large sparse files take seconds to hash; the small pair is done long before.
  const std::string big1 = dir_ + "/big1", big2 = dir_ + "/big2";
  for (const std::string& p : {big1, big2}) {
    std::ofstream(p, std::ios::binary).put('x');
    fs::resize_file(p, 8ull << 30);
  }
  write("small1", "same");
  write("small2", "same");
  Result<Report> r = scan({dir_}, [&](const progressCall& c) {
    if (c.phase == "hashing") stop_.request_stop();
  });
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error().cancelled);
  ASSERT_EQ(hashingCalls().size(), 1u);
  EXPECT_TRUE(hashingCalls()[0].path.find("small") != std::string::npos);
  // The workers still hold the large files: ScanPaths did not wait for them.
  std::set<std::string> open = openFilesIn(dir_);
  EXPECT_TRUE(open.contains(big1) && open.contains(big2));

  // Cut the large files short so the workers reach their end, and see that they finish.
  fs::resize_file(big1, 0);
  fs::resize_file(big2, 0);
  // Cut to zero, the large files end the workers' reads; the loop then waits up to 3000 × 10 ms,
  // about 30 s, for every descriptor in the folder to close.
  for (int i = 0; i < 3000 && !openFilesIn(dir_).empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(openFilesIn(dir_).empty()) << "a hashing worker did not finish";
}

}  // namespace
}  // namespace kelva
