// Fatal stops: a report on standard error, then the process ends at once with status 7, without
// unwinding, exit handlers or a flush of standard output. The report reads
//
//   <empty line>
//   thread '<name>' (<system thread id>) panicked at <file>:<line>:<column>:
//   <message>
//   note: run with `VIREO_BACKTRACE=1` environment variable to display a backtrace
//
// and the note is replaced by a backtrace when VIREO_BACKTRACE is set to anything but "0".
//
// Standard error that the process does not have (EBADF) counts as written. Any other failure to write
// the report is itself a fatal stop, "failed printing to stderr: <error>"; if that report fails too, the
// process ends without it. The report is built without allocating, so it also works once memory is
// exhausted. Safe to call from any thread; when several threads stop at once, the first one reports
// and ends the process while the others wait.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

#include "vireo/result.hpp"
#include "vireo/source_location.hpp"

namespace vireo {

inline constexpr int kFatalExitStatus = 7;

[[noreturn]] void fatal_stop(std::string_view message,
                             SourceLocation location = SourceLocation::current()) noexcept;

// The stop for a failed unwrap of compiled-in data: "called `Result::unwrap()` on an `Err` value: <debug>".
[[noreturn]] void unwrap_failed(const Error& error,
                                SourceLocation location = SourceLocation::current()) noexcept;

template <class T>
T unwrap(Result<T> result, SourceLocation location = SourceLocation::current()) {
  if (!result.ok()) unwrap_failed(result.error(), location);
  return std::move(result).value();
}

// The out-of-memory stop: "memory allocation of <size> bytes failed" on a line of its own, then the same
// fast exit.
[[noreturn]] void allocation_failed(std::size_t size) noexcept;

}  // namespace vireo
