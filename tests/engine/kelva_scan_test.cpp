// Runs the built kelva-scan program and checks what it prints and how it exits.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// KELVA_TEST_BINARY_DIR is a string literal joined at compile time with the program name, so the
// tests run the built binary itself.
const std::string kProgram = KELVA_TEST_BINARY_DIR "/kelva-scan";

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each test gets its own folder under the system temp folder, named by process id and test name so
// concurrent runs don't collide. Files to scan go in tree/, while the child's output files sit
// beside it and are never scanned.
class KelvaScan : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = (fs::temp_directory_path() /
            ("kelva-cli-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name()))
               .string();
    // Clears anything an earlier, interrupted run left behind.
    fs::remove_all(dir_);
    fs::create_directories(dir_ + "/tree");
    ASSERT_TRUE(fs::exists(kProgram)) << kProgram << " is not built";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes straight into tree/, so rel can't name a subfolder that doesn't exist yet.
  void write(const std::string& rel, const std::string& content) {
    std::ofstream(dir_ + "/tree/" + rel, std::ios::binary) << content;
  }

  // Starts kelva-scan with args; its standard output and error go to files in dir_.
  pid_t start(const std::vector<std::string>& args) {
    pid_t pid = ::fork();
    // Only the child takes this branch; if execv fails, _exit(127) ends it without running the
    // exit handlers or flushing the buffers it copied from the test process.
    if (pid == 0) {
      // The output files are truncated on each run, so out() and err() always show the latest run,
      // and stdin comes from /dev/null so the program can't wait on input.
      int out = ::open((dir_ + "/stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = ::open((dir_ + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int in = ::open("/dev/null", O_RDONLY);
      ::dup2(in, 0);
      ::dup2(out, 1);
      ::dup2(err, 2);
      // argv[0] is the program path and the list ends with a null pointer, as execv requires; the
      // const_cast is needed because execv takes char*.
      std::vector<char*> argv{const_cast<char*>(kProgram.c_str())};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(kProgram.c_str(), argv.data());
      ::_exit(127);
    }
    return pid;
  }

  // Waits for pid (killing it after a minute) and returns its exit status, or -signal.
  int finish(pid_t pid) {
    int status = 0;
    // Polls every 10 ms up to 6000 times, about a minute, before killing the child; a death by
    // signal is returned negated so it can't be mistaken for an exit status.
    for (int i = 0; i < 6000; ++i) {
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    ADD_FAILURE() << "kelva-scan did not end";
    return -SIGKILL;
  }

  int run(const std::vector<std::string>& args) { return finish(start(args)); }
  std::string out() const { return readFile(dir_ + "/stdout"); }
  std::string err() const { return readFile(dir_ + "/stderr"); }

  std::string dir_;
};

TEST_F(KelvaScan, PrintsTheReportAsJson) {
  write("a.txt", "same");
  write("a (1).txt", "same");
  write(".hidden", "same");
  // A 2-byte minimum lets the 4-byte files in. The hidden file is counted as skipped, not scanned,
  // and a.txt is kept over its "(1)" copy.
  ASSERT_EQ(run({"--min-size", "2", dir_ + "/tree"}), 0) << err();
  json report = json::parse(out());
  EXPECT_EQ(report["root"], dir_ + "/tree");
  EXPECT_EQ(report["files_scanned"], 2);
  EXPECT_EQ(report["hidden_files_skipped"], 1);
  ASSERT_EQ(report["groups"].size(), 1u);
  EXPECT_EQ(report["groups"][0]["keep"]["path"], dir_ + "/tree/a.txt");
  EXPECT_EQ(err(), "");
}

TEST_F(KelvaScan, MapsOptionsOntoTheScan) {
  write("a.txt", "same");
  write(".b", "same");
  // With hidden files included and a 5-byte minimum, both 4-byte files are skipped as small and
  // none as hidden.
  ASSERT_EQ(run({"--include-hidden", "--min-size=5", dir_ + "/tree"}), 0) << err();
  json report = json::parse(out());
  EXPECT_EQ(report["small_files_skipped"], 2);
  EXPECT_EQ(report["hidden_files_skipped"], 0);

  // With no minimum, .b and a.txt tie on score, so the group has no copies and one file to review.
  // .b is kept because '.' sorts before 'a' by byte.
  ASSERT_EQ(run({"--include-hidden", "--min-size", "0", "--summary", dir_ + "/tree"}), 0) << err();
  EXPECT_NE(out().find("Duplicates: 1 groups, 0 copies, 1 to review"), std::string::npos) << out();
  EXPECT_NE(out().find("  keep    " + dir_ + "/tree/.b\n"), std::string::npos) << out();
  EXPECT_NE(out().find("  review  " + dir_ + "/tree/a.txt\n"), std::string::npos) << out();
}

TEST_F(KelvaScan, ExitsWithTheStatusOfWhatWentWrong) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string errorText;  // the start of standard error
  };
  // Status 1 marks a failed scan and 2 a usage error. errorText is only a prefix, so the usage
  // text after it is not pinned down.
  const Case cases[] = {
      {{"--one-level", dir_ + "/missing"},
       1,
       "kelva-scan: error reading directory: " + dir_ + "/missing: no such file or directory\n"},
      {{}, 2, "kelva-scan: no paths to scan\nusage: kelva-scan [options] ROOT...\n"},
      {{"--fast", dir_}, 2, "kelva-scan: unknown option: --fast\nusage:"},
      {{"--min-size", "lots", dir_}, 2, "kelva-scan: invalid --min-size value: lots\nusage:"},
      {{"--min-size=-1", dir_}, 2, "kelva-scan: invalid --min-size value: -1\nusage:"},
      {{dir_, "--min-size"}, 2, "kelva-scan: --min-size needs a value\nusage:"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.args), c.status) << c.errorText;
    EXPECT_TRUE(err().starts_with(c.errorText)) << err();
    // Nothing may reach standard output when the run fails.
    EXPECT_EQ(out(), "");
  }
  EXPECT_EQ(run({"--version"}), 0);
  EXPECT_TRUE(out().starts_with("kelva-scan v")) << out();
  EXPECT_EQ(run({"--help"}), 0);
  EXPECT_NE(out().find("--include-dev-folders"), std::string::npos) << out();
}

// Reads the blocked-signal mask from /proc as hex; SIGINT is signal 2, so its bit is 0x2.
// substr(7) drops the "SigBlk:" label, and stoull skips the whitespace before the digits. A
// process whose status can't be read counts as not blocking.
bool blocksSigint(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("SigBlk:")) return (std::stoull(line.substr(7), nullptr, 16) & 0x2) != 0;
  }
  return false;
}

TEST_F(KelvaScan, StopsWithoutAReportOnInterrupt) {
  // Two large sparse files keep the scan hashing for many seconds.
  for (const char* name : {"big1", "big2"}) {
    std::string path = dir_ + "/tree/" + name;
    // Writes one byte, then grows the file to 16 GiB without writing the rest, so reading it means
    // hashing gigabytes of zeros.
    std::ofstream(path, std::ios::binary).put('x');
    fs::resize_file(path, 16ull << 30);
  }
  // start returns at once, so the loop below polls up to 6000 times at 1 ms for the child to block
  // SIGINT; a signal sent earlier could end it by default handling instead.
  pid_t pid = start({dir_ + "/tree"});
  // Once SIGINT is blocked the program takes it as a stop request rather than dying of it.
  for (int i = 0; i < 6000 && !blocksSigint(pid); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(blocksSigint(pid));
  ::kill(pid, SIGINT);
  // 130 is 128 plus SIGINT's number 2; an interrupted run must print neither a report nor a
  // message.
  EXPECT_EQ(finish(pid), 130) << err();
  EXPECT_EQ(out(), "");
  EXPECT_EQ(err(), "");
}

}  // namespace
