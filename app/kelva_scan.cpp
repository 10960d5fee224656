// kelva-scan: the scan engine on the command line. Writes the report as JSON (or a short summary)
// on standard output, a live progress line on standard error when that is a terminal, and stops
// without a report on Ctrl-C (SIGINT) or SIGTERM.
//
// Exit status: 0 done, 1 the scan failed, 2 bad usage, 130 interrupted.
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/paths.h"
#include "engine/report.h"
#include "engine/report_json.h"
#include "engine/result.h"
#include "engine/scan.h"
#include "engine/system_error.h"

namespace {

using namespace kelva;

constexpr int kExitError = 1;
constexpr int kExitUsage = 2;
constexpr int kExitInterrupted = 130;

constexpr char kUsage[] = "usage: kelva-scan [options] ROOT...\n";
constexpr char kHelp[] =
    "Finds byte-identical files below each ROOT and prints the report as JSON.\n"
    "\n"
    "options:\n"
    "  --one-level            examine only the files directly in each ROOT\n"
    "  --min-size BYTES       pass over files smaller than BYTES (default 65536)\n"
    "  --include-hidden       examine names beginning with \".\"\n"
    "  --include-dev-folders  enter developer folders such as node_modules\n"
    "  --include-system       enter system folders and application packages\n"
    "  --include-cloud-only   hash files whose content is stored only in the cloud\n"
    "  --summary              print a short summary instead of JSON\n"
    "  --help                 print this help and exit\n"
    "  --version              print the version and exit\n"
    "\n"
    "exit status: 0 done, 1 the scan failed, 2 bad usage, 130 interrupted\n";

struct commandLine {
  std::vector<std::string> roots;
  Options opts;
  bool summary = false;
  bool help = false;
  bool version = false;
};

Result<int64_t> parseByteCount(std::string_view text) {
  int64_t n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (text.empty() || text[0] == '-' || ec != std::errc() || end != text.data() + text.size()) {
    return Error{"invalid --min-size value: " + std::string(text)};
  }
  return n;
}

// The options and roots of argv, or what is wrong with them.
Result<commandLine> parseArgs(int argc, char** argv) {
  commandLine cl;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      cl.roots.emplace_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help" || arg == "-h") {
      cl.help = true;
      return cl;
    } else if (arg == "--version") {
      cl.version = true;
      return cl;
    } else if (arg == "--one-level") {
      cl.opts.Recursive = false;
    } else if (arg == "--include-hidden") {
      cl.opts.SkipHidden = false;
    } else if (arg == "--include-dev-folders") {
      cl.opts.SkipDevFolders = false;
    } else if (arg == "--include-system") {
      cl.opts.SkipSystem = false;
    } else if (arg == "--include-cloud-only") {
      cl.opts.SkipCloudOnly = false;
    } else if (arg == "--summary") {
      cl.summary = true;
    } else if (arg == "--min-size" || arg.starts_with("--min-size=")) {
      std::string_view value;
      if (arg == "--min-size") {
        if (i + 1 == argc) return Error{"--min-size needs a value"};
        value = argv[++i];
      } else {
        value = arg.substr(std::string_view("--min-size=").size());
      }
      Result<int64_t> n = parseByteCount(value);
      if (!n) return n.error();
      cl.opts.MinSize = n.value();
    } else {
      return Error{"unknown option: " + std::string(arg)};
    }
  }
  if (cl.roots.empty()) return Error{"no paths to scan"};
  return cl;
}

// Byte counts for people: "%d B" below 1024, else "%.2f %cB" in steps of 1024.
std::string sizeText(int64_t n) {
  if (n < 1024) return std::to_string(n) + " B";
  static constexpr char kUnits[] = "KMGTP";
  int unit = 0;
  int64_t divisor = 1024;
  while (n / divisor >= 1024 && kUnits[unit + 1] != '\0') {
    divisor *= 1024;
    ++unit;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %cB",
                static_cast<double>(n) / static_cast<double>(divisor), kUnits[unit]);
  return text;
}

void writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<size_t>(n));
  }
}

// The one-line progress display on a terminal. The engine reports each file as it is reached or
// hashed; a thread of its own redraws the line a few times a second so the elapsed time moves on
// while one large file is read. At most ten redraws a second.
class progressLine {
 public:
  explicit progressLine(int fd) : fd_(fd), start_(std::chrono::steady_clock::now()) {
    ticker_ = std::jthread([this](std::stop_token stop) {
      std::unique_lock lock(mu_);
      while (!tick_.wait_for(lock, stop, std::chrono::milliseconds(250),
                             [&stop] { return stop.stop_requested(); })) {
        if (!phase_.empty()) draw();
      }
    });
  }

  // Called on the scanning thread for every progress report.
  void update(const std::string& phase, int64_t done, int64_t total, const std::string& path) {
    // The engine reports paths only; the size is read here, for the display alone.
    struct stat st;
    const bool sized = phase == "hashing" && ::lstat(path.c_str(), &st) == 0;
    std::lock_guard lock(mu_);
    if (phase == "hashing" && phase_ != "hashing") hashStart_ = std::chrono::steady_clock::now();
    if (sized) bytesHashed_ += st.st_size;
    phase_ = phase;
    done_ = done;
    total_ = total;
    name_ = baseName(path);
    if (std::chrono::steady_clock::now() - lastDraw_ >= std::chrono::milliseconds(100)) draw();
  }

  // Stops redrawing and removes the line.
  void finish() {
    ticker_.request_stop();
    if (ticker_.joinable()) ticker_.join();
    std::lock_guard lock(mu_);
    if (drawn_) writeAll(fd_, "\r\x1b[K");
    drawn_ = false;
  }

 private:
  // REQUIRES: mu_ held.
  void draw() {
    const auto now = std::chrono::steady_clock::now();
    lastDraw_ = now;
    drawn_ = true;
    const int64_t elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - start_).count();
    char clock[32];
    std::snprintf(clock, sizeof clock, "%lld:%02lld  ", static_cast<long long>(elapsed / 60),
                  static_cast<long long>(elapsed % 60));
    std::string line = clock;
    if (phase_ == "hashing") {
      const double seconds = std::chrono::duration<double>(now - hashStart_).count();
      const int64_t rate = seconds > 0.05 ? static_cast<int64_t>(bytesHashed_ / seconds) : 0;
      line += "hashing " + std::to_string(done_) + " of " + std::to_string(total_) + " (" +
              std::to_string(total_ > 0 ? done_ * 100 / total_ : 100) + "%), " + sizeText(rate) +
              "/s  ";
    } else {
      line += "scanning, " + std::to_string(done_) + " files found  ";
    }
    line += fitName(name_, terminalWidth() - 1 - static_cast<int>(line.size()));
    writeAll(fd_, "\r" + line + "\x1b[K");
  }

  int terminalWidth() const {
    struct winsize ws;
    if (::ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
    return 80;
  }

  // name with control characters shown as "?", cut to at most width characters.
  static std::string fitName(const std::string& name, int width) {
    std::string out;
    int shown = 0;
    for (unsigned char c : name) {
      const bool starts = (c & 0xC0) != 0x80;  // the first byte of a character
      if (starts && ++shown > width) break;
      out += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
    }
    return out;
  }

  const int fd_;
  const std::chrono::steady_clock::time_point start_;
  std::mutex mu_;
  std::condition_variable_any tick_;
  std::string phase_;  // empty until the first report
  int64_t done_ = 0;
  int64_t total_ = 0;
  std::string name_;
  int64_t bytesHashed_ = 0;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point lastDraw_;
  std::chrono::steady_clock::time_point hashStart_;
  std::jthread ticker_;  // last: stopped and joined before the fields it reads go away
};

std::string summaryText(const Report& r) {
  std::string s;
  auto line = [&s](const std::string& text) { s += text + "\n"; };
  std::string roots;
  for (const std::string& root : r.Roots) roots += (roots.empty() ? "" : ", ") + root;
  line("Scanned " + roots);
  line("Files: " + std::to_string(r.FilesScanned) + " examined, " + std::to_string(r.FilesHashed) +
       " hashed (" + sizeText(r.BytesHashed) + ")");
  line("Skipped: " + std::to_string(r.SymlinksSkipped) + " links, " +
       std::to_string(r.EmptyFilesSkipped) + " empty, " + std::to_string(r.SmallFilesSkipped) +
       " small, " + std::to_string(r.FoldersSkipped) + " folders, " +
       std::to_string(r.HiddenFilesSkipped) + " hidden, " + std::to_string(r.CloudFilesSkipped) +
       " cloud-only");
  line("Duplicates: " + std::to_string(r.Groups.size()) + " groups, " +
       std::to_string(DeleteCount(r)) + " copies, " + std::to_string(ReviewCount(r)) +
       " to review, " + sizeText(TotalReclaimable(r)) + " reclaimable");
  int index = 0;
  for (const Group& g : r.Groups) {
    line("");
    line("Group " + std::to_string(++index) + ": " + std::to_string(g.Files.size()) + " files of " +
         sizeText(g.Size) + ", " + sizeText(Reclaimable(g)) + " reclaimable" +
         (NeedsReview(g) ? ", needs review" : ""));
    line("  keep    " + g.Keep->Path);
    for (const FileRef& f : g.Delete) line("  copy    " + f->Path);
    for (size_t i = 1; i < g.Ambiguous.size(); ++i) line("  review  " + g.Ambiguous[i]->Path);
    for (const FileRef& f : g.Aliases) line("  link    " + f->Path);
  }
  if (!r.Warnings.empty()) {
    line("");
    line("Warnings:");
    for (const std::string& w : r.Warnings) line("  " + w);
  }
  return s;
}

// Turns the first SIGINT or SIGTERM into a stop request and the second into an immediate exit.
// The signals are blocked in every thread and taken by this one with sigwait, so no work happens
// in a signal handler.
void watchSignals(std::stop_source stopper) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::thread([signals, stopper]() mutable {
    int sig = 0;
    while (sigwait(&signals, &sig) == 0) {
      if (stopper.stop_requested()) std::_Exit(kExitInterrupted);
      stopper.request_stop();
    }
  }).detach();
}

}  // namespace

int main(int argc, char** argv) {
  Result<commandLine> parsed = parseArgs(argc, argv);
  if (!parsed) {
    std::fprintf(stderr, "kelva-scan: %s\n%s", parsed.error().message.c_str(), kUsage);
    return kExitUsage;
  }
  const commandLine& cl = parsed.value();
  if (cl.help) {
    std::fputs(kUsage, stdout);
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (cl.version) {
    std::printf("kelva-scan %s\n", KELVA_VERSION);
    return 0;
  }

  // Before any thread starts, so that every thread inherits the blocked signals.
  std::stop_source stopper;
  watchSignals(stopper);

  std::unique_ptr<progressLine> display;
  ProgressFunc progress;
  if (::isatty(STDERR_FILENO)) {
    display = std::make_unique<progressLine>(STDERR_FILENO);
    progress = [&display](const std::string& phase, int64_t done, int64_t total,
                          const std::string& path) { display->update(phase, done, total, path); };
  }

  Result<Report> report = ScanPaths(stopper.get_token(), cl.roots, cl.opts, progress);
  if (display) display->finish();
  if (!report) {
    if (report.error().cancelled) {
      // Hashing threads may still be finishing a file: leave without running exit handlers.
      std::fflush(stderr);
      std::_Exit(kExitInterrupted);
    }
    std::fprintf(stderr, "kelva-scan: %s\n", report.error().message.c_str());
    return kExitError;
  }

  const std::string out =
      cl.summary ? summaryText(report.value()) : reportToJson(report.value()) + "\n";
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "kelva-scan: could not write the report: %s\n",
                 systemErrorText(errno).c_str());
    return kExitError;
  }
  return 0;
}
