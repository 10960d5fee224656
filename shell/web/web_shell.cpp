/*
 * Answers the service's window requests for a browser page: the title is kept under mu_ for the
 * server's title route, events become messages on the log that the streams read, and chooseFolder
 * returns the fixed folder.
 */
#include "shell/web/web_shell.h"

#include <utility>

#include "service/bridge.h"

namespace kelva {

WebShell::WebShell(std::string chosenFolder) : chosenFolder_(std::move(chosenFolder)) {}

void WebShell::setWindowTitle(const std::string& title) {
  std::lock_guard lock(mu_);
  title_ = title;
}

void WebShell::emitEvent(const std::string& name, const nlohmann::ordered_json& payload) {
  events_.append(eventMessage(name, payload));
}

Result<std::string> WebShell::chooseFolder(const std::string&) { return chosenFolder_; }

std::string WebShell::title() const {
  std::lock_guard lock(mu_);
  return title_;
}

}  // namespace kelva
