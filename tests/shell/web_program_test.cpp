// kelva-web as a program: its arguments, the first line it prints, serving, and a clean stop.

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

// environ passes this process's environment to the child, including the HOME set in SetUp.
extern char** environ;

namespace kelva {
namespace {

namespace fs = std::filesystem;

// kelva-web started with args, its standard output and error read through pipes.
class WebProgram {
 public:
  explicit WebProgram(std::vector<std::string> args) {
    std::string program = std::string(KELVA_TEST_BINARY_DIR) + "/kelva-web";
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    // argv points into the strings of args, so args must outlive posix_spawn.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    int out[2], err[2];
    // On a pipe failure pid_ stays -1 and both streams stay null, so started() reports false.
    if (pipe(out) != 0 || pipe(err) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // dup2 puts the write ends on descriptors 1 and 2, and the child drops its copies of the read
    // ends.
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    // Closing the parent's write ends lets reads reach EOF once the child closes its output or
    // exits.
    close(out[1]);
    close(err[1]);
    // Both read ends are wrapped as stdio streams so that readLine and readErrors can use fgetc.
    stdout_ = fdopen(out[0], "r");
    stderr_ = fdopen(err[0], "r");
  }
  ~WebProgram() {
    if (pid_ > 0) {
      // A program still running when the object is destroyed is killed and reaped, so no test
      // leaves it behind.
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (stdout_) fclose(stdout_);
    if (stderr_) fclose(stderr_);
  }

  // The next line of standard output without its line feed; "" at the end.
  std::string readLine() {
    std::string line;
    for (int c; (c = fgetc(stdout_)) != EOF && c != '\n';) line += static_cast<char>(c);
    return line;
  }
  // Everything on standard error until the program closes it.
  std::string readErrors() {
    std::string text;
    for (int c; (c = fgetc(stderr_)) != EOF;) text += static_cast<char>(c);
    return text;
  }
  void signal(int number) { kill(pid_, number); }
  // The exit status, or -1 when the program did not exit normally.
  int wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    // Marks the child as reaped so the destructor neither kills it nor waits on it again.
    pid_ = -1;
    // Death by a signal counts as -1, so a stop on SIGTERM or SIGINT passes only if the program
    // itself exits with 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
  FILE* stdout_ = nullptr;
  FILE* stderr_ = nullptr;
};

class WebProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, and each test gets a fresh HOME that the spawned
    // program inherits.
    std::string pattern = (fs::temp_directory_path() / "kelva-web-home-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    home_ = pattern;
    setenv("HOME", home_.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(home_); }
  fs::path home_;
};

TEST_F(WebProgramTest, PrintsItsAddressServesTheChosenFolderAndStopsCleanlyOnSignals) {
  // Each signal gets its own program, started, exercised and stopped in turn.
  for (int stopSignal : {SIGTERM, SIGINT}) {
    WebProgram program({"--choose", "/picked/folder"});
    ASSERT_TRUE(program.started());
    std::smatch match;
    std::string line = program.readLine();
    ASSERT_TRUE(std::regex_match(line, match,
                                 std::regex(R"(http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]{32}))")))
        << line;
    // The port and token are read from the first printed line, because no --port is given here.
    int port = std::stoi(match[1]);
    std::string token = match[2];

    httplib::Client client("127.0.0.1", port);
    // The token in the query string is enough to fetch the page.
    httplib::Result page = client.Get("/?token=" + token);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    httplib::Result chosen =
        client.Post("/bridge/call", {{"X-Kelva-Token", token}},
                    R"({"id": 1, "method": "ChooseDirectory", "args": []})", "application/json");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->body, R"({"id":1,"result":"/picked/folder"})");

    // If the signal does not stop the program, the wait below does not return.
    program.signal(stopSignal);
    EXPECT_EQ(program.wait(), 0) << "signal " << stopSignal;
  }
}

TEST_F(WebProgramTest, ListensOnTheGivenPort) {
  // A free port: bind one, note it, let it go.
  httplib::Server probe;
  // Binding to any port gets a port the system has free, and stopping the probe releases it for
  // kelva-web to take.
  int port = probe.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  probe.stop();
  WebProgram program({"--port", std::to_string(port)});
  ASSERT_TRUE(program.started());
  // rfind from position 0 tests for a prefix: it returns 0 only when the line starts with the
  // address.
  EXPECT_EQ(program.readLine().rfind("http://127.0.0.1:" + std::to_string(port) + "/?token=", 0),
            0u);
  program.signal(SIGTERM);
  EXPECT_EQ(program.wait(), 0);
}

TEST_F(WebProgramTest, BadArgumentsPrintTheUsageAndEndWithStatus2) {
  const std::vector<std::vector<std::string>> cases = {
      {"--port"},   {"--port", "http"}, {"--port", "70000"}, {"--port", "-1"},
      {"--choose"}, {"--verbose"},      {"folder"}};
  for (const std::vector<std::string>& args : cases) {
    WebProgram program(args);
    ASSERT_TRUE(program.started());
    EXPECT_EQ(program.readErrors(), "usage: kelva-web [--port N] [--choose PATH]\n") << args[0];
    // Nothing is printed on standard output, so readLine reaches the end at once and returns "".
    EXPECT_EQ(program.readLine(), "");
    EXPECT_EQ(program.wait(), 2) << args[0];
  }
}

}  // namespace
}  // namespace kelva
