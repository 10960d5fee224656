// kelva-web: the application behind a loopback HTTP server, for a browser. The first line on
// standard output is the address that opens the page (with its token); it serves until SIGINT or
// SIGTERM and then ends with status 0. Usage errors end with status 2, failures to start with 1.
//
//   kelva-web [--port N] [--choose PATH]
//     --port N       listen on 127.0.0.1:N instead of a free port
//     --choose PATH  what the folder chooser answers (without it, the chooser answers as Cancel)

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/linux/linux_desktop.h"
#include "service/app.h"
#include "shell/web/access.h"
#include "shell/web/web_server.h"
#include "shell/web/web_shell.h"

namespace {

constexpr char kUsage[] = "usage: kelva-web [--port N] [--choose PATH]\n";

struct Arguments {
  int port = 0;
  std::string chosenFolder;
};

std::optional<Arguments> parseArguments(int argc, char** argv) {
  Arguments args;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (i + 1 >= argc || (arg != "--port" && arg != "--choose")) {
      return std::nullopt;
    }
    std::string_view value = argv[++i];
    if (arg == "--choose") {
      args.chosenFolder = value;
      continue;
    }
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), args.port);
    if (error != std::errc() || end != value.data() + value.size() || args.port < 0 ||
        args.port > 65535) {
      return std::nullopt;
    }
  }
  return args;
}

// SIGINT and SIGTERM write a byte here; main waits to read it.
int stopPipe[2] = {-1, -1};

void onStopSignal(int) {
  int saved = errno;
  [[maybe_unused]] ssize_t n = write(stopPipe[1], "x", 1);
  errno = saved;
}

void waitForStopSignal() {
  char byte;
  while (read(stopPipe[0], &byte, 1) < 0 && errno == EINTR) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  std::optional<Arguments> args = parseArguments(argc, argv);
  if (!args) {
    std::cerr << kUsage;
    return 2;
  }

  if (pipe2(stopPipe, O_CLOEXEC) != 0) {
    std::perror("Error: pipe");
    return 1;
  }
  struct sigaction action = {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  kelva::Result<std::string> token = kelva::randomToken();
  if (!token) {
    std::cerr << "Error: " << token.error().message << "\n";
    return 1;
  }
  // Declared in this order so that each outlives what uses it: the App emits to the shell until
  // its destructor has cancelled a running scan.
  kelva::LinuxDesktop desktop;
  kelva::WebShell shell(args->chosenFolder);
  kelva::App app(desktop, KELVA_VERSION);
  kelva::WebServer server(app, shell, token.value());
  if (kelva::Status failed = server.start(args->port)) {
    std::cerr << "Error: " << failed->message << "\n";
    return 1;
  }
  // The start-up hook runs on a thread of its own and has finished before anyone learns the
  // address, so no call can find the shell unset.
  std::thread startup([&] { app.startup(&shell); });
  startup.join();
  std::cout << server.url() << std::endl;

  waitForStopSignal();
  server.stop();
  return 0;
}
