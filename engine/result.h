// Error values. Every kelva operation that can fail returns one of these instead of throwing;
// no exception crosses a module boundary. Plain values: safe to pass between threads.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace kelva {

// An error in the system's own words: a short lower-case phrase, a failing path first.
// `cancelled` is set only on the error a scan returns after its stop token was triggered.
struct Error {
  std::string message;
  bool cancelled = false;
};

// The error a cancelled scan returns (the value is the same every time).
Error cancelledError();

// Success (no value) or an error. `if (Status s = f(); s) return *s;`
using Status = std::optional<Error>;

// A value or an error.
template <typename T>
class Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // REQUIRES: ok().
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  // REQUIRES: !ok().
  const Error& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, Error> v_;
};

}  // namespace kelva
