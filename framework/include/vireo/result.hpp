// A value or an error, for operations that can fail. Errors carry a category and a debug text;
// they never travel as exceptions across the GTK main loop.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace vireo {

struct Error {
  std::string kind;   // short category, e.g. "Url", "Semver", "Io", "Plugin"
  std::string debug;  // the debug text shown in fatal reports: `Kind(details)`-style, self-contained
};

template <class T, class E = Error>
class Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit on purpose
  Result(E error) : v_(std::in_place_index<1>, std::move(error)) {}  // NOLINT: implicit on purpose

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  const E& error() const& { return std::get<1>(v_); }
  E&& error() && { return std::get<1>(std::move(v_)); }

  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

 private:
  std::variant<T, E> v_;
};

// Result of an operation that yields nothing on success.
struct Unit {
  friend bool operator==(Unit, Unit) = default;
};
using Status = Result<Unit>;
inline Status ok_status() {
  return Unit{};
}

}  // namespace vireo
