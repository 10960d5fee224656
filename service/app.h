// The application object: the twelve bound methods the page calls, the scan lifecycle, the
// current result and its known paths. One per process; every method may be called from any
// thread, concurrently with the others and with a running scan.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "service/desktop.h"
#include "service/shell.h"

namespace kelva {

// The outcome of one bound-method call: a JSON result (null for none) or the error text.
struct CallResult {
  nlohmann::ordered_json result;
  std::optional<std::string> error;
};

class App {
 public:
  // desktop must outlive the App.
  App(Desktop& desktop, std::string version);
  ~App();  // cancels a running scan and waits for its task

  // The start-up hook: stores the shell; called once. Before it, titles and events are skipped.
  void startup(Shell* shell);

  // Runs the bound method named method with the JSON argument array args. Unknown methods and
  // arguments that do not fit give an error text naming the method; never throws.
  CallResult call(std::string_view method, const nlohmann::json& args);

  // The implementation (bound methods, lifecycle, rows, settings, history) lives behind this.
  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace kelva
