/*
 * Checks calculateChecksum against known SHA-256 digests through both of its overloads. Also
 * checks that a file it cannot read gives the system's error text, is never reported as a
 * cancellation, and leaves no descriptor open. Each test works in a temporary folder of its own.
 */
#include "engine/checksum.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace kelva {
namespace {

namespace fs = std::filesystem;

class Checksum : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep parallel runs and separate tests apart; the folder is
    // cleared first in case an earlier run left it behind.
    dir_ = fs::temp_directory_path() /
           ("kelva-checksum-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string write(const std::string& name, const std::string& content) {
    std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  fs::path dir_;
};

TEST_F(Checksum, MatchesKnownSha256Vectors) {
  struct Case {
    std::string content, sum;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // Several times the read buffer, so the digest is fed in many pieces.
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  // One buffer is passed to every case, so each call has to give the right digest whatever an
  // earlier file left in the buffer; the overload without a buffer is checked against the same
  // digest.
  std::vector<unsigned char> buffer;
  int i = 0;
  for (const Case& c : cases) {
    std::string path = write("f" + std::to_string(i++), c.content);
    Result<std::string> sum = calculateChecksum(path, buffer);
    ASSERT_TRUE(sum.ok()) << sum.error().message;
    EXPECT_EQ(sum.value(), c.sum);
    EXPECT_EQ(calculateChecksum(path).value(), c.sum);
  }
}

TEST_F(Checksum, ReportsTheSystemsTextForWhatCannotBeRead) {
  std::string target = write("target", "abc");
  fs::create_symlink(target, dir_ / "link");
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0644), 0);
  fs::create_directory(dir_ / "folder");
  struct Case {
    std::string name, message;
  };
  // A link is never followed and a pipe is never waited on.
  const Case cases[] = {{"missing", "no such file or directory"},
                        {"link", "too many levels of symbolic links"},
                        {"fifo", "not a regular file"},
                        {"folder", "is a directory"}};
  // Counts this process's open descriptors by listing /proc/self/fd; the iterator's own descriptor
  // is open during both counts, so it cancels out.
  const auto openFiles = [] {
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
  };
  const auto before = openFiles();
  for (const Case& c : cases) {
    Result<std::string> sum = calculateChecksum((dir_ / c.name).string());
    ASSERT_FALSE(sum.ok()) << c.name;
    EXPECT_EQ(sum.error().message, c.message) << c.name;
    // A file that cannot be read is reported as an ordinary error, never as a cancellation.
    EXPECT_FALSE(sum.error().cancelled);
  }
  EXPECT_EQ(openFiles(), before) << "a file was left open";
}

}  // namespace
}  // namespace kelva
