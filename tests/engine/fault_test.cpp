// The scan engine under faults of the file system: files that change between the walk and the
// hash, folders removed while they are walked, roots that are no folder, special files inside the
// tree, and a stop requested at each phase of a scan. The progress callback runs on the scanning
// thread before each file's status is read, which is the hook that changes the tree at an exact
// point of the scan.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "engine/scan.h"

namespace kelva {
namespace {

namespace fs = std::filesystem;

class FaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kelva-fault-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    opts_.MinSize = 1;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string at(const std::string& rel) const { return dir_ + "/" + rel; }
  std::string write(const std::string& rel, const std::string& content) {
    fs::create_directories(fs::path(at(rel)).parent_path());
    std::ofstream(at(rel), std::ios::binary) << content;
    return at(rel);
  }

  // Scans roots; onProgress sees every call (phase, path) on the scanning thread.
  Result<Report> scan(const std::vector<std::string>& roots,
                      std::function<void(const std::string&, const std::string&)> onProgress = {}) {
    phases_.clear();
    return ScanPaths(stop_.get_token(), roots, opts_,
                     [&](const std::string& phase, int64_t, int64_t, const std::string& path) {
                       phases_.push_back(phase);
                       if (onProgress) onProgress(phase, path);
                     });
  }

  std::string dir_;
  Options opts_;
  std::stop_source stop_;
  std::vector<std::string> phases_;
};

std::vector<std::string> pathsOf(const Group& g) {
  std::vector<std::string> out;
  for (const FileRef& f : g.Files) out.push_back(f->Path);
  return out;
}

// a.bin and b.bin are equal at the walk; one or both change before they are hashed. Groups form
// from the content read, never from the walk's sizes, and the sizes reported are the walk's.
TEST_F(FaultTest, FilesThatShrinkOrGrowAfterTheWalkAreGroupedByWhatIsRead) {
  const struct {
    std::string name;
    std::function<void(const std::string& a, const std::string& b)> change;
    bool grouped;
  } cases[] = {
      {"one grows", [](auto&, auto& b) { std::ofstream(b, std::ios::app) << "more"; }, false},
      {"one shrinks", [](auto&, auto& b) { fs::resize_file(b, 2); }, false},
      {"one is rewritten at the same size",
       [](auto&, auto& b) { std::ofstream(b, std::ios::binary) << "SAME"; }, false},
      {"both grow alike",
       [](auto& a, auto& b) {
         std::ofstream(a, std::ios::app) << "more";
         std::ofstream(b, std::ios::app) << "more";
       },
       true},
      {"both shrink to nothing",
       [](auto& a, auto& b) {
         fs::resize_file(a, 0);
         fs::resize_file(b, 0);
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    const std::string a = write("a.bin", "same");
    const std::string b = write("b.bin", "same");
    write("z.txt", "another size");
    // a.bin and b.bin have passed the file test when the walk reaches z.txt.
    Result<Report> r = scan({dir_}, [&](const std::string&, const std::string& path) {
      if (path == at("z.txt")) c.change(a, b);
    });
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_TRUE(r->Warnings.empty());
    EXPECT_EQ(r->FilesHashed, 2);
    EXPECT_EQ(r->BytesHashed, 8);
    ASSERT_EQ(r->Groups.size(), c.grouped ? 1u : 0u);
    if (c.grouped) {
      EXPECT_EQ(pathsOf(r->Groups[0]), (std::vector<std::string>{a, b}));
      EXPECT_EQ(r->Groups[0].Size, 4);
    }
  }
}

// The folder being walked is removed under the walk: every entry left in it is one warning, and
// the scan goes on with the next folder and ends normally.
TEST_F(FaultTest, AFolderRemovedWhileItIsWalkedLeavesWarningsAndTheScanEnds) {
  write("a/1.bin", "same");
  write("a/2.bin", "same");
  write("a/3.bin", "same");
  const std::string kept1 = write("b/1.bin", "same");
  const std::string kept2 = write("b/2.bin", "same");
  Result<Report> r = scan({dir_}, [&](const std::string&, const std::string& path) {
    if (path == at("a/2.bin")) fs::remove_all(at("a"));
  });
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r->Warnings, (std::vector<std::string>{
                             "could not stat " + at("a/2.bin") + ": no such file or directory",
                             "could not stat " + at("a/3.bin") + ": no such file or directory",
                             "could not process " + at("a/1.bin") + ": no such file or directory",
                         }));
  ASSERT_EQ(r->Groups.size(), 1u);
  EXPECT_EQ(pathsOf(r->Groups[0]), (std::vector<std::string>{kept1, kept2}));
}

// A root that is no folder is one warning in the walk, and the one-level listing's error; a
// pipe as root is never opened for reading (that would wait for a writer for ever).
TEST_F(FaultTest, ARootThatIsAFileALinkToNothingOrAPipeIsOneWarning) {
  const std::string file = write("plain.bin", "same");
  const std::string dangling = at("dangling");
  fs::create_symlink(at("nowhere"), dangling);
  const std::string pipe = at("pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  write("folder/twin.bin", "same");
  const struct {
    std::string root;
    std::string cause;
  } cases[] = {
      {file, "not a directory"},
      {dangling, "no such file or directory"},
      {pipe, "not a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.root);
    opts_.Recursive = true;
    Result<Report> r = scan({c.root, at("folder")});
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_EQ(r->Warnings, std::vector<std::string>{"could not read " + c.root + ": " + c.cause});
    EXPECT_EQ(r->FilesScanned, 1);
    EXPECT_TRUE(r->Groups.empty());

    opts_.Recursive = false;
    Result<Report> oneLevel = scan({c.root});
    ASSERT_FALSE(oneLevel.ok());
    EXPECT_EQ(oneLevel.error().message, "error reading directory: " + c.root + ": " + c.cause);
  }
}

// Pipes and sockets in the tree are passed over without a count or a warning and are never
// opened: a reader on the pipe would wait for a writer, so the scan ending at all shows it.
TEST_F(FaultTest, PipesAndSocketsInTheTreeAreNeverOpened) {
  const std::string a = write("a.bin", "same");
  const std::string b = write("sub/b.bin", "same");
  ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo(at("sub/pipe").c_str(), 0644), 0);
  int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string socketPath = at("sub/socket");
  ASSERT_LT(socketPath.size(), sizeof addr.sun_path);
  socketPath.copy(addr.sun_path, socketPath.size());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

  for (bool recursive : {true, false}) {
    SCOPED_TRACE(recursive ? "walk" : "one level");
    opts_.Recursive = recursive;
    Result<Report> r = scan(recursive ? std::vector<std::string>{dir_}
                                      : std::vector<std::string>{dir_, at("sub")});
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_TRUE(r->Warnings.empty());
    EXPECT_EQ(r->FilesScanned, 2);
    ASSERT_EQ(r->Groups.size(), 1u);
    EXPECT_EQ(pathsOf(r->Groups[0]), (std::vector<std::string>{a, b}));
  }
  ::close(sock);
  // Nobody holds the pipes open for reading: a writer that does not wait finds no reader.
  for (const std::string& p : {at("pipe"), at("sub/pipe")}) {
    EXPECT_LT(::open(p.c_str(), O_WRONLY | O_NONBLOCK), 0);
    EXPECT_EQ(errno, ENXIO);
  }
}

// A stop requested before the walk, during it, between the walk and the hashing, or during the
// hashing returns the cancellation error and no report; one requested after ScanPaths returned
// changes nothing. Requesting it again is harmless.
TEST_F(FaultTest, AStopAtEveryPhaseEndsTheScanCancelled) {
  write("a.bin", "same");
  write("b.bin", "same");
  write("c.bin", "diff");
  write("d.bin", "diff");
  write("z.txt", "another size");
  enum class Phase { beforeWalk, duringWalk, betweenWalkAndHash, duringHash };
  const struct {
    std::string name;
    Phase phase;
    std::vector<std::string> phasesSeen;
  } cases[] = {
      {"before the walk", Phase::beforeWalk, {}},
      {"during the walk", Phase::duringWalk, {"scanning"}},
      {"between walk and hashing",
       Phase::betweenWalkAndHash,
       {"scanning", "scanning", "scanning", "scanning", "scanning"}},
      {"during hashing",
       Phase::duringHash,
       {"scanning", "scanning", "scanning", "scanning", "scanning", "hashing"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    stop_ = std::stop_source();
    if (c.phase == Phase::beforeWalk) stop_.request_stop();
    Result<Report> r = scan({dir_}, [&](const std::string& phase, const std::string& path) {
      const bool now = (c.phase == Phase::duringWalk && phase == "scanning") ||
                       (c.phase == Phase::betweenWalkAndHash && path == at("z.txt")) ||
                       (c.phase == Phase::duringHash && phase == "hashing");
      if (now) {
        stop_.request_stop();
        stop_.request_stop();
      }
    });
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().cancelled);
    EXPECT_EQ(r.error().message, cancelledError().message);
    EXPECT_EQ(phases_, c.phasesSeen);
  }

  stop_ = std::stop_source();
  Result<Report> done = scan({dir_});
  stop_.request_stop();
  ASSERT_TRUE(done.ok());
  EXPECT_EQ(done->Groups.size(), 2u);
  EXPECT_EQ(done->FilesHashed, 4);
}

}  // namespace
}  // namespace kelva
