// The bridge's decoding of calls into the twelve bound methods, through dispatchCall as both
// shells use it. Input: up to 8 calls, one per line, each the method name, a space and the JSON
// argument text (in it "$SCAN" stands for the last scan identifier and "$HOME" for the home
// folder). Each input gets a fresh App over a temporary HOME holding a few duplicate files (one
// name not UTF-8), a recording shell and a recording Desktop; scans run the real engine but only
// inside that HOME. A started scan runs to its end before the next call unless that call is
// CancelScan; the App is destroyed (cancelling and joining its scans) before the next input.
#include <limits.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scan.h"
#include "fuzz/fuzz_support.h"
#include "service/app.h"
#include "service/bridge.h"
#include "tests/service/recording_support.h"

using kelva::fuzz::check;
using kelva::fuzz::checkPageJson;

namespace {

namespace fs = std::filesystem;

kelva::test::TempHome& home() {
  static kelva::test::TempHome home;
  return home;
}

std::string realPath(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

bool insideHome(const std::string& path) {
  const std::string root = realPath(home().path());
  const std::string real = realPath(path);
  return !real.empty() && (real == root || real.starts_with(root + "/"));
}

// The real engine, refusing any root outside the temporary HOME.
kelva::Result<kelva::Report> homeOnlyEngine(std::stop_token stop,
                                            const std::vector<std::string>& roots,
                                            const kelva::Options& options,
                                            const kelva::ProgressFunc& progress) {
  for (const std::string& root : roots) {
    if (!insideHome(root)) return kelva::Error{root + ": outside the fuzzing home"};
  }
  return kelva::ScanPaths(stop, roots, options, progress);
}

// HOME emptied and filled again: Desktop with three equal files, Downloads with a fourth.
void resetHome() {
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(home().path(), ignored)) {
    fs::remove_all(entry.path(), ignored);
  }
  for (const char* rel : {"Desktop/report.bin", "Desktop/report (1).bin",
                          "Desktop/r\xE9sum\xE9 copy.bin", "Downloads/report.bin"}) {
    kelva::test::writeFileOfSize(home().at(rel), 70000, 'k');
  }
}

// The call object's text with the method name's bytes kept as they are (quote, backslash and
// control bytes escaped), so names that are not UTF-8 reach the decoder.
std::string callText(int id, std::string_view method, std::string_view args) {
  std::string text = "{\"id\":" + std::to_string(id) + ",\"method\":\"";
  for (char c : method) {
    if (c == '"' || c == '\\') {
      text += '\\';
      text += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c));
      text += escaped;
    } else {
      text += c;
    }
  }
  text += "\"";
  if (!args.empty()) text += ",\"args\":" + std::string(args);
  return text + "}";
}

std::string replaced(std::string_view text, std::string_view from, const std::string& to) {
  std::string out;
  size_t at = 0;
  for (size_t hit; (hit = text.find(from, at)) != std::string_view::npos; at = hit + from.size()) {
    out.append(text.substr(at, hit - at)).append(to);
  }
  return out.append(text.substr(at));
}

struct Call {
  std::string_view method;
  std::string_view args;
};

std::vector<Call> callsOf(std::string_view input) {
  std::vector<Call> calls;
  while (!input.empty() && calls.size() < 8) {
    const size_t end = input.find('\n');
    const std::string_view line = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    const size_t space = line.find(' ');
    calls.push_back({line.substr(0, space), space == std::string_view::npos
                                                ? std::string_view()
                                                : line.substr(space + 1)});
  }
  return calls;
}

// Checks one reply: valid UTF-8 JSON with the call's id and exactly one of result and error.
nlohmann::json checkReply(const std::string& reply) {
  checkPageJson(reply, "dispatchCall");
  const auto parsed = nlohmann::json::parse(reply);
  check(parsed.is_object() && parsed.contains("id"), "a reply without id: " + reply);
  check(parsed.contains("result") != parsed.contains("error"),
        "a reply needs exactly one of result and error: " + reply);
  if (parsed.contains("error")) {
    check(parsed["error"].is_string() && !parsed["error"].get<std::string>().empty(),
          "an error that is not a text: " + reply);
  }
  return parsed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // KELVA_FUZZ_VERBOSE=1 prints every reply and event, for reading a reproducer.
  static const bool verbose = std::getenv("KELVA_FUZZ_VERBOSE") != nullptr;
  resetHome();
  kelva::test::RecordingShell shell;
  shell.chooseAnswer = home().path();
  kelva::test::RecordingDesktop desktop;
  desktop.volumes = std::vector<kelva::Volume>{
      {"/", "Start-up disk \xFF", true, int64_t(1) << 40, int64_t(1) << 30},
      {home().at("Desktop"), "USB \xC3", false, INT64_MAX, -1}};
  {
    kelva::App app(desktop, "v1.0.4.261010", homeOnlyEngine);
    app.startup(&shell);

    const std::vector<Call> calls = callsOf(kelva::fuzz::bytesOf(data, size));
    std::string lastScan;
    bool waiting = false;
    for (size_t i = 0; i < calls.size(); ++i) {
      if (waiting && calls[i].method != "CancelScan") {
        check(shell.waitForEnding(lastScan).has_value(), "a scan did not end");
        waiting = false;
      }
      const std::string args =
          replaced(replaced(calls[i].args, "$SCAN", lastScan), "$HOME", home().path());
      const std::string replyText =
          kelva::dispatchCall(app, callText(int(i), calls[i].method, args));
      if (verbose) std::fprintf(stderr, "%s\n", replyText.c_str());
      const nlohmann::json reply = checkReply(replyText);
      if (reply.contains("result") && reply["result"].is_string() &&
          reply["result"].get<std::string>().starts_with("scan-")) {
        lastScan = reply["result"].get<std::string>();
        waiting = true;
      }
      if (!kelva::fuzz::isUtf8(calls[i].method)) {
        // The decoder never sees such a name from the page; the method table must still answer.
        const kelva::CallResult direct = app.call(calls[i].method, nullptr);
        check(direct.error.has_value(), "a method name that is not UTF-8 was found");
        checkPageJson(kelva::eventMessage("reply", {{"error", *direct.error}}), "error text");
      }
    }
    if (waiting) check(shell.waitForEnding(lastScan).has_value(), "a scan did not end");
  }

  for (const kelva::test::Event& event : shell.events()) {
    if (verbose)
      std::fprintf(stderr, "%s\n", kelva::eventMessage(event.name, event.payload).c_str());
    checkPageJson(kelva::eventMessage(event.name, event.payload), "event " + event.name);
    if (event.name != "scan:done") continue;
    for (const auto& root : event.payload.at("result").at("roots")) {
      check(root.get<std::string>().find('\0') == std::string::npos,
            "a scan ran on a root cut short by a NUL byte");
    }
  }
  for (const std::string& path : desktop.trashed()) {
    check(path.starts_with(home().path() + "/"), "trashed outside HOME: " + path);
  }
  for (const std::string& path : desktop.revealed()) {
    check(path.starts_with(home().path() + "/"), "revealed outside HOME: " + path);
  }
  return 0;
}
