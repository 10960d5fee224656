/*
 * Implements App's simple bound methods and its lifetime. The two-argument constructor delegates
 * with ScanPaths as the engine. call hands each bridge call to callMethod, and most methods
 * forward to the settings, disk, folder and history helpers. The shell stored by startup is read
 * with acquire ordering, so calls made before startup see null and skip the shell.
 */
#include "service/app.h"

#include "engine/scan.h"
#include "service/disks.h"
#include "service/history.h"
#include "service/method_table.h"
#include "service/quick_folders.h"
#include "service/settings.h"

namespace kelva {

App::App(Desktop& desktop, std::string version) : App(desktop, std::move(version), ScanPaths) {}

App::App(Desktop& desktop, std::string version, ScanEngine engine)
    : desktop_(desktop), version_(std::move(version)), engine_(std::move(engine)) {}

// Cancels under mu first so the running engine sees its stop token. Then it takes the task list
// under tasksMu and joins outside that lock, because an ending task may reach tasksMu through
// joinEndedTasks.
App::~App() {
  {
    std::lock_guard lock(mu);
    if (active) active->cancel();
  }
  std::vector<std::jthread> running;
  {
    std::lock_guard lock(tasksMu);
    running.swap(tasks);
  }
  for (std::jthread& task : running) task.join();
}

void App::startup(Shell* shell) { ctx.store(shell, std::memory_order_release); }

CallResult App::call(std::string_view method, const nlohmann::json& args) {
  return callMethod(*this, method, args);
}

AppInfo App::GetAppInfo() { return {version_, loadSettings().Onboarded}; }

Status App::FinishOnboarding() {
  Settings settings = loadSettings();
  settings.Onboarded = true;
  return saveSettings(settings);
}

Result<std::string> App::ChooseDirectory() {
  Shell* shell = ctx.load(std::memory_order_acquire);
  if (shell == nullptr) return std::string();  // no window yet: as if cancelled
  return shell->chooseFolder("Choose a folder to scan");
}

void App::ShowAbout() {
  if (Shell* shell = ctx.load(std::memory_order_acquire)) shell->showAbout();
}

Result<std::vector<DiskInfo>> App::ListDisks() { return listDisks(desktop_); }

Result<std::vector<QuickFolder>> App::ListQuickFolders() { return listQuickFolders(); }

Result<std::vector<ScanRecord>> App::ListScans() { return loadHistory(); }

}  // namespace kelva
