// The Shell of kelva-web: what the service asks of its window, answered for a page in a browser.
// Events go to the page's event streams through an EventLog; the title is kept for whoever asks;
// the folder chooser answers the folder given on the command line. Any thread may call.
#pragma once

#include <mutex>
#include <string>

#include "service/shell.h"
#include "shell/web/event_log.h"

namespace kelva {

class WebShell : public Shell {
 public:
  // chosenFolder: what every chooseFolder answers ("" answers as Cancel does).
  explicit WebShell(std::string chosenFolder);

  void setWindowTitle(const std::string& title) override;
  // Appends the event message {"event": name, "payload": payload} to events().
  void emitEvent(const std::string& name, const nlohmann::ordered_json& payload) override;
  // A browser has no folder chooser that yields a path: answers chosenFolder.
  Result<std::string> chooseFolder(const std::string& title) override;
  // A browser has no About window: does nothing.
  void showAbout() override {}

  // The last title set; "kelva" before any.
  std::string title() const;
  EventLog& events() { return events_; }

 private:
  const std::string chosenFolder_;
  mutable std::mutex mu_;  // guards title_
  std::string title_ = "kelva";
  EventLog events_;
};

}  // namespace kelva
