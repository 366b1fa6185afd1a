// Minimal fatal stop; the full report format lives here.
#include "vireo/fatal.hpp"

#include <unistd.h>

#include <string>

#include "vireo/thread_name.hpp"

namespace vireo {

void fatal_stop(std::string_view message, std::source_location location) {
  std::string report = "\nthread '" + current_thread_name() + "' (" + std::to_string(gettid()) +
                       ") panicked at " + location.file_name() + ":" + std::to_string(location.line()) + ":" +
                       std::to_string(location.column()) + ":\n" + std::string(message) +
                       "\nnote: run with `VIREO_BACKTRACE=1` environment variable to display a backtrace\n";
  [[maybe_unused]] auto n = ::write(2, report.data(), report.size());
  ::_exit(kFatalExitStatus);
}

void unwrap_failed(const Error& error, std::source_location location) {
  fatal_stop("called `Result::unwrap()` on an `Err` value: " + error.debug, location);
}

void allocation_failed(std::size_t size) {
  std::string report = "memory allocation of " + std::to_string(size) + " bytes failed\n";
  [[maybe_unused]] auto n = ::write(2, report.data(), report.size());
  ::_exit(kFatalExitStatus);
}

}  // namespace vireo
