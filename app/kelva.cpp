// kelva: the desktop application. One window shows the embedded front end over the application
// service. Reads no arguments and no environment variable but HOME; always exits with status 0.
#include <cstdio>
#include <string>

#include "platform/linux/linux_desktop.h"
#include "service/app.h"
#include "shell/assets/assets.h"
#include "shell/gtk/app_icon.h"
#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/window_options.h"

namespace {

// The About message: version, what kelva does, a blank line, who powers it, the maker's address.
std::string aboutMessage() {
  return std::string(KELVA_VERSION) +
         "\nFinds byte-identical files and moves the copies you choose to Trash.\n"
         "\nPowered by Quimbly\n" KELVA_MAKER_URL;
}

kelva::WindowOptions windowOptions(kelva::App& app) {
  kelva::WindowOptions options;
  options.title = "kelva";
  options.width = 960;
  options.height = 680;
  options.minWidth = 880;
  options.minHeight = 560;
  options.background = {246, 232, 248, 1};
  options.findAsset = kelva::findAsset;
  options.startup = [&app](kelva::Shell* shell) { app.startup(shell); };
  options.bound = &app;
  options.about = {"kelva", aboutMessage(), kelva::applicationIconPng()};
  return options;
}

}  // namespace

int main() {
  kelva::LinuxDesktop desktop;
  // Declared before the app so it outlives it: a scan that is winding down may still report.
  kelva::GtkShell shell;
  kelva::App app(desktop, KELVA_VERSION);
  if (kelva::Status failure = shell.run(windowOptions(app)); failure) {
    std::fprintf(stderr, "Error: %s\n", failure->message.c_str());
  }
  return 0;
}
