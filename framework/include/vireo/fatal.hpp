// Fatal stops: a report on standard error, then the process ends at once with status 7, without
// unwinding, exit handlers or a flush of standard output. The report reads
//
//   <empty line>
//   thread '<name>' (<system thread id>) panicked at <file>:<line>:<column>:
//   <message>
//   note: run with `VIREO_BACKTRACE=1` environment variable to display a backtrace
//
// and the note is replaced by a backtrace when VIREO_BACKTRACE is set. Safe to call from any thread.
#pragma once

#include <source_location>
#include <string_view>

#include "vireo/result.hpp"

namespace vireo {

inline constexpr int kFatalExitStatus = 7;

[[noreturn]] void fatal_stop(std::string_view message,
                             std::source_location location = std::source_location::current());

// The stop for a failed unwrap of compiled-in data: "called `Result::unwrap()` on an `Err` value: <debug>".
[[noreturn]] void unwrap_failed(const Error& error,
                                std::source_location location = std::source_location::current());

template <class T>
T unwrap(Result<T> result, std::source_location location = std::source_location::current()) {
  if (!result.ok()) unwrap_failed(result.error(), location);
  return std::move(result).value();
}

// The out-of-memory stop: "memory allocation of <size> bytes failed", then the same fast exit.
[[noreturn]] void allocation_failed(std::size_t size);

}  // namespace vireo
