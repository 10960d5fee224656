// The desktop window: a GTK application whose one window holds a WebKit web view showing the
// embedded front end. It carries bound-method calls from the page to the service and replies and
// events back, builds the menu bar and the About window, and shows the folder chooser.
// run() belongs to the main thread. The Shell methods may be called from any thread, also after
// run() has returned (then they do nothing and the chooser answers ""); so the shell must outlive
// every object that holds it as a Shell.
#pragma once

#include <memory>
#include <string>

#include "engine/result.h"
#include "service/shell.h"
#include "shell/gtk/window_options.h"

namespace kelva {

class GtkShell final : public Shell {
 public:
  GtkShell();
  ~GtkShell() override;  // REQUIRES: run() is not running
  GtkShell(const GtkShell&) = delete;
  GtkShell& operator=(const GtkShell&) = delete;

  // Opens the window and runs until the application quits; waits for the calls still running.
  // An error when the window can't start (no display). Reads no arguments; call once.
  Status run(const WindowOptions& options);

  void setWindowTitle(const std::string& title) override;
  void emitEvent(const std::string& name, const nlohmann::ordered_json& payload) override;
  // Waits for the user's choice; REQUIRES: not the main thread (there it answers with an error).
  Result<std::string> chooseFolder(const std::string& title) override;
  void showAbout() override;

  struct State;  // GTK objects and the queues between threads; defined in gtk_shell.cpp

 private:
  std::unique_ptr<State> state_;
};

}  // namespace kelva
