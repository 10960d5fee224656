// Stand-ins for the service's tests: a Shell that records titles and events in order, a Desktop
// that records Trash and reveal requests, a temporary HOME, and small file helpers.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "service/desktop.h"
#include "service/shell.h"

namespace kelva::test {

struct Event {
  std::string name;
  nlohmann::ordered_json payload;
  std::chrono::steady_clock::time_point when;  // when the shell received it
};

// Records every title and event; any thread may call it.
class RecordingShell : public Shell {
 public:
  void setWindowTitle(const std::string& title) override;
  void emitEvent(const std::string& name, const nlohmann::ordered_json& payload) override;
  Result<std::string> chooseFolder(const std::string& title) override;
  void showAbout() override;

  std::vector<std::string> titles() const;
  std::vector<Event> events() const;
  // The events of scan id, in the order emitted.
  std::vector<Event> eventsOf(const std::string& id) const;
  // Waits (up to a minute) for the ending event of scan id; nullopt when none came.
  std::optional<Event> waitForEnding(const std::string& id) const;

  // What chooseFolder answers; the titles it was asked with.
  Result<std::string> chooseAnswer = std::string();
  std::vector<std::string> chooseTitles;
  int aboutCount = 0;
  // Called on the emitting thread after an event has been recorded, without the shell's lock.
  std::function<void(const Event&)> onEvent;

 private:
  mutable std::mutex mu_;
  mutable std::condition_variable changed_;
  std::vector<std::string> titles_;
  std::vector<Event> events_;
};

// Records Trash and reveal requests. trashItem fails with the text set for a path in
// failures; otherwise it removes the file from the disk (as a move to the Trash would).
class RecordingDesktop : public Desktop {
 public:
  std::optional<std::string> trashItem(const std::string& path) override;
  void revealItem(const std::string& path) override;
  Result<std::vector<Volume>> listVolumes() override;

  std::vector<std::string> trashed() const;
  std::vector<std::string> revealed() const;

  std::map<std::string, std::string> failures;
  Result<std::vector<Volume>> volumes = std::vector<Volume>{};

 private:
  mutable std::mutex mu_;
  std::vector<std::string> trashed_;
  std::vector<std::string> revealed_;
};

// A fresh temporary folder set as HOME for the life of the object; removed afterwards.
class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::string& path() const { return path_; }
  // path() joined with rel.
  std::string at(const std::string& rel) const;
  // HOME/.config/kelva/history.json and settings.json.
  std::string historyFile() const { return at(".config/kelva/history.json"); }
  std::string settingsFile() const { return at(".config/kelva/settings.json"); }

 private:
  std::string path_;
  std::optional<std::string> previousHome_;
};

// Writes bytes to path, creating its folders.
void writeFile(const std::string& path, const std::string& bytes);
// size bytes of content derived from seed (equal seeds, equal content).
void writeFileOfSize(const std::string& path, int64_t size, char seed);
// The whole file; "<missing>" when it can't be read.
std::string readFile(const std::string& path);
bool exists(const std::string& path);

}  // namespace kelva::test
