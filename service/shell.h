// What the application service needs of the window (or loopback server) that carries it.
// Implementations must accept calls from any thread.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "engine/result.h"

namespace kelva {

class Shell {
 public:
  virtual ~Shell() = default;

  // Sets the window title.
  virtual void setWindowTitle(const std::string& title) = 0;
  // Sends a named event with one JSON object to the page; does not wait for the page. Events sent
  // from one thread arrive in the order sent.
  virtual void emitEvent(const std::string& name, const nlohmann::ordered_json& payload) = 0;
  // Shows a modal folder chooser. Returns the absolute path, "" when cancelled, or the failure.
  virtual Result<std::string> chooseFolder(const std::string& title) = 0;
  // Opens the About window (on the main thread); returns at once. Does nothing where there is none.
  virtual void showAbout() = 0;
};

}  // namespace kelva
