// The settings reader over any file content. The input is written as settings.json under a
// temporary HOME and loaded: only a JSON object whose "onboarded" is true reads as onboarded.
// What is read is written back and must read back the same, in the file's fixed form.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_support.h"
#include "service/settings.h"
#include "tests/service/recording_support.h"

using kelva::fuzz::check;

namespace {

kelva::test::TempHome& home() {
  static kelva::test::TempHome home;
  return home;
}

// Whether the text is an object with "onboarded": true, judged on its own.
bool saysOnboarded(const std::string& text) {
  const auto json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object() || !json.contains("onboarded")) return false;
  return json["onboarded"] == true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = home().settingsFile();
  const std::string text(kelva::fuzz::bytesOf(data, size));
  kelva::test::writeFile(file, text);

  const kelva::Settings loaded = kelva::loadSettings();
  check(loaded.Onboarded == saysOnboarded(text), "onboarded read wrongly");

  check(!kelva::saveSettings(loaded), "saveSettings failed");
  check(kelva::test::readFile(file) ==
            std::string("{\n  \"onboarded\": ") + (loaded.Onboarded ? "true" : "false") + "\n}",
        "settings.json not in its fixed form");
  check(kelva::loadSettings().Onboarded == loaded.Onboarded, "the settings did not read back");
  return 0;
}
