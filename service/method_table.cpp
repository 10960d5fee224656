/*
 * Dispatches a bound-method call by name: table() maps each name to a lambda that checks the
 * argument count with Args, decodes each argument, calls the matching App method and wraps the
 * outcome in a CallResult of JSON value and optional error text. Args prefixes every decoding
 * error with the method name, and callMethod adds that prefix for unknown names and for
 * exceptions, so every failure text starts with the method. The table is built once on first use
 * and then shared read-only by callMethod and methodNames.
 */
#include "service/method_table.h"

#include <exception>
#include <functional>
#include <map>

namespace kelva {

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// The arguments of one call, with errors that name the method.
class Args {
 public:
  // args_ is a reference, so an Args must not outlive the JSON it wraps; callMethod builds it as a
  // temporary for a single handler call.
  Args(std::string_view method, const json& args) : method_(method), args_(args) {}

  Error error(const std::string& what) const { return Error{method_ + ": " + what}; }

  // A JSON object, string or number is rejected before counting, while null counts as zero
  // arguments; with count 2 and a one-element list the message is "expected 2 arguments", and with
  // count 0 it is "expected no arguments".
  Status expectCount(size_t count) const {
    if (!args_.is_array() && !args_.is_null()) return error("arguments must be a list");
    if (size() == count) return std::nullopt;
    if (count == 0) return error("expected no arguments");
    return error("expected " + std::to_string(count) + (count == 1 ? " argument" : " arguments"));
  }

  // Argument i (from 0) as a string; null is the empty string.
  Result<std::string> string(size_t i) const {
    // Each handler here runs expectCount first, so i is inside the array.
    const json& value = args_[i];
    if (value.is_null()) return std::string();
    if (!value.is_string()) return error(position(i) + " must be a string");
    return value.get<std::string>();
  }

  // Argument i as a list of strings; null is the empty list.
  Result<std::vector<std::string>> strings(size_t i) const {
    const json& value = args_[i];
    std::vector<std::string> items;
    if (value.is_null()) return items;
    // Any element other than a string or null rejects the whole list, e.g. ["Desktop", 3] gives
    // "argument 1 must be a list of strings".
    Error wrong = error(position(i) + " must be a list of strings");
    if (!value.is_array()) return wrong;
    for (const json& item : value) {
      if (item.is_null()) {
        items.emplace_back();
      } else if (item.is_string()) {
        items.push_back(item.get<std::string>());
      } else {
        return wrong;
      }
    }
    return items;
  }

  Result<ScanOptions> options(size_t i) const {
    Result<ScanOptions> options = scanOptionsFromJson(args_[i]);
    // The member error gains a position prefix, giving e.g. StartDeepScan: argument 2:
    // "skipHidden" must be a boolean.
    if (!options) return error(position(i) + ": " + options.error().message);
    return options;
  }

 private:
  // Anything but an array counts as empty, which is how null passes expectCount(0).
  size_t size() const { return args_.is_array() ? args_.size() : 0; }
  static std::string position(size_t i) { return "argument " + std::to_string(i + 1); }

  std::string method_;
  const json& args_;
};

// A failure carries a null value beside the message.
CallResult failure(const Error& error) { return {nullptr, error.message}; }

CallResult fromStatus(const Status& status) {
  if (status) return failure(*status);
  return {nullptr, std::nullopt};
}

// Encodes each item through its toJson overload; an error from the list becomes a failure, and no
// partial list is sent.
template <typename T>
CallResult fromList(const Result<std::vector<T>>& list) {
  if (!list) return failure(list.error());
  ordered_json items = ordered_json::array();
  for (const T& item : list.value()) items.push_back(toJson(item));
  return {std::move(items), std::nullopt};
}

CallResult fromText(const Result<std::string>& text) {
  if (!text) return failure(text.error());
  return {text.value(), std::nullopt};
}

using Handler = std::function<CallResult(App&, const Args&)>;

// The static map is initialized once, on the first call, and the language makes that
// initialization thread-safe; std::less<> lets find take the string_view name without building a
// std::string.
const std::map<std::string, Handler, std::less<>>& table() {
  static const std::map<std::string, Handler, std::less<>> handlers = {
      {"CancelScan",
       [](App& app, const Args& args) {
         if (Status s = args.expectCount(1)) return failure(*s);
         Result<std::string> id = args.string(0);
         if (!id) return failure(id.error());
         return fromStatus(app.CancelScan(id.value()));
       }},
      {"ChooseDirectory",
       [](App& app, const Args& args) {
         if (Status s = args.expectCount(0)) return failure(*s);
         return fromText(app.ChooseDirectory());
       }},
      {"FinishOnboarding",
       [](App& app, const Args& args) {
         if (Status s = args.expectCount(0)) return failure(*s);
         return fromStatus(app.FinishOnboarding());
       }},
      {"GetAppInfo",
       [](App& app, const Args& args) {
         if (Status s = args.expectCount(0)) return failure(*s);
         return CallResult{toJson(app.GetAppInfo()), std::nullopt};
       }},
      {"ListDisks",
       [](App& app, const Args& args) {
         if (Status s = args.expectCount(0)) return failure(*s);
         return fromList(app.ListDisks());
       }},
      {"ListQuickFolders",
       [](App& app, const Args& args) {
         if (Status s = args.expectCount(0)) return failure(*s);
         return fromList(app.ListQuickFolders());
       }},
      {"ListScans",
       [](App& app, const Args& args) {
         if (Status s = args.expectCount(0)) return failure(*s);
         Result<std::vector<ScanRecord>> scans = app.ListScans();
         // No history yet reaches the page as null, not as an empty list.
         if (scans && scans.value().empty()) return CallResult{nullptr, std::nullopt};
         return fromList(scans);
       }},
      {"MoveToTrash",
       [](App& app, const Args& args) {
         if (Status s = args.expectCount(1)) return failure(*s);
         Result<std::vector<std::string>> paths = args.strings(0);
         if (!paths) return failure(paths.error());
         // MoveToTrash yields a TrashResult rather than a Status, so once its paths decode this
         // handler returns no error of its own.
         return CallResult{toJson(app.MoveToTrash(paths.value())), std::nullopt};
       }},
      {"RevealInFinder",
       [](App& app, const Args& args) {
         if (Status s = args.expectCount(1)) return failure(*s);
         Result<std::string> path = args.string(0);
         if (!path) return failure(path.error());
         return fromStatus(app.RevealInFinder(path.value()));
       }},
      {"ShowAbout",
       [](App& app, const Args& args) {
         if (Status s = args.expectCount(0)) return failure(*s);
         app.ShowAbout();
         return CallResult{nullptr, std::nullopt};
       }},
      {"StartDeepScan",
       [](App& app, const Args& args) {
         // Arguments are decoded in order, and the first bad one ends the call before App is
         // touched.
         if (Status s = args.expectCount(2)) return failure(*s);
         Result<std::string> path = args.string(0);
         if (!path) return failure(path.error());
         Result<ScanOptions> options = args.options(1);
         if (!options) return failure(options.error());
         return fromText(app.StartDeepScan(path.value(), options.value()));
       }},
      {"StartQuickScan",
       [](App& app, const Args& args) {
         if (Status s = args.expectCount(2)) return failure(*s);
         Result<std::vector<std::string>> names = args.strings(0);
         if (!names) return failure(names.error());
         Result<ScanOptions> options = args.options(1);
         if (!options) return failure(options.error());
         return fromText(app.StartQuickScan(names.value(), options.value()));
       }},
  };
  return handlers;
}

}  // namespace

CallResult callMethod(App& app, std::string_view method, const json& args) {
  const auto& handlers = table();
  auto handler = handlers.find(method);
  if (handler == handlers.end()) return failure(Error{std::string(method) + ": no such method"});
  // Any std::exception from decoding or from App, such as a JSON type error, becomes an error text
  // with the method prefix, which keeps callMethod from throwing.
  try {
    return handler->second(app, Args(method, args));
  } catch (const std::exception& e) {
    return failure(Error{std::string(method) + ": " + e.what()});
  }
}

std::vector<std::string> methodNames() {
  std::vector<std::string> names;
  // std::map iterates in key order, so the names come out sorted.
  for (const auto& [name, handler] : table()) names.push_back(name);
  return names;
}

}  // namespace kelva
