// The fatal report and the fast exit. Nothing here allocates: the report is assembled in a buffer on
// the stack and written with write(2), so a stop after exhausted memory still gets its report out.
#include "vireo/fatal.hpp"

#include <errno.h>
#include <execinfo.h>
#include <pthread.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <initializer_list>

#include "vireo/thread_name.hpp"

namespace vireo {
namespace {

constexpr int kStderr = 2;
constexpr std::string_view kBacktraceNote =
    "note: run with `VIREO_BACKTRACE=1` environment variable to display a backtrace\n";

// The thread that is writing a report. The first stop claims it; a stop on another thread waits for
// the exit instead of mixing its report into the first one.
std::atomic<long> g_reporting_thread{0};

// Also blocks SIGPIPE on the reporting thread: a standard error whose reader has gone then fails the
// write with EPIPE, which the report handles, instead of ending the process by the signal.
void claim_report() noexcept {
  const long self = current_thread_id();
  long expected = 0;
  if (!g_reporting_thread.compare_exchange_strong(expected, self) && expected != self) {
    for (;;) pause();
  }
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
}

// Decimal text of `number`, written into the end of `digits`.
std::string_view decimal(unsigned long long number, char (&digits)[24]) noexcept {
  std::size_t start = sizeof(digits);
  do {
    digits[--start] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  return std::string_view(digits + start, sizeof(digits) - start);
}

// Collects the report and writes it to standard error in as few writes as it can.
class ReportWriter {
 public:
  ReportWriter() = default;
  ReportWriter(const ReportWriter&) = delete;
  ReportWriter& operator=(const ReportWriter&) = delete;

  ReportWriter& operator<<(std::string_view text) noexcept {
    while (!text.empty()) {
      if (size_ == sizeof(buffer_)) flush();
      const std::size_t n = std::min(text.size(), sizeof(buffer_) - size_);
      std::copy_n(text.data(), n, buffer_ + size_);
      size_ += n;
      text.remove_prefix(n);
    }
    return *this;
  }

  ReportWriter& operator<<(unsigned long long number) noexcept {
    char digits[24];
    return *this << decimal(number, digits);
  }

  // Writes what is buffered. A missing standard error (EBADF) swallows the rest of the report; any other
  // failure is remembered and ends the writing.
  void flush() noexcept {
    const char* data = buffer_;
    std::size_t left = size_;
    size_ = 0;
    while (left > 0 && !done()) {
      const ssize_t n = ::write(kStderr, data, left);
      if (n > 0) {
        data += n;
        left -= static_cast<std::size_t>(n);
      } else if (n == 0) {
        error_ = EIO;  // a write that makes no progress would otherwise spin here
      } else if (errno == EBADF) {
        stderr_missing_ = true;
      } else if (errno != EINTR) {
        error_ = errno;
      }
    }
  }

  // Whether nothing more can usefully be written.
  bool done() const noexcept { return stderr_missing_ || error_ != 0; }
  // The errno of a failed write, or 0.
  int error() const noexcept { return error_; }

 private:
  char buffer_[2048];
  std::size_t size_ = 0;
  bool stderr_missing_ = false;
  int error_ = 0;
};

bool backtrace_requested() noexcept {
  const char* value = std::getenv("VIREO_BACKTRACE");
  return value != nullptr && std::string_view(value) != "0";
}

void write_backtrace(ReportWriter& out) noexcept {
  out << "stack backtrace:\n";
  out.flush();
  if (out.done()) return;
  void* frames[64];
  const int count = backtrace(frames, 64);
  backtrace_symbols_fd(frames, count, kStderr);
}

[[noreturn]] void report_and_exit(std::initializer_list<std::string_view> message, SourceLocation location,
                                  bool reporting_a_print_failure) noexcept;

// The stop for a report that could not be written: "failed printing to stderr: <error> (os error <n>)".
[[noreturn]] void printing_failed(int error) noexcept {
  const char* description = strerrordesc_np(error);
  char code[24];
  report_and_exit({"failed printing to stderr: ", description != nullptr ? description : "Unknown error",
                   " (os error ", decimal(static_cast<unsigned>(error), code), ")"},
                  SourceLocation::current(), true);
}

void report_and_exit(std::initializer_list<std::string_view> message, SourceLocation location,
                     bool reporting_a_print_failure) noexcept {
  claim_report();
  ReportWriter out;
  out << "\nthread '" << current_thread_name_view() << "' ("
      << static_cast<unsigned long long>(current_thread_id()) << ") panicked at " << location.file_name()
      << ":" << static_cast<unsigned long long>(location.line()) << ":"
      << static_cast<unsigned long long>(location.column()) << ":\n";
  for (const std::string_view part : message) out << part;
  out << "\n";
  if (backtrace_requested()) {
    write_backtrace(out);
  } else {
    out << kBacktraceNote;
  }
  out.flush();
  if (out.error() != 0 && !reporting_a_print_failure) printing_failed(out.error());
  ::_exit(kFatalExitStatus);
}

}  // namespace

void fatal_stop(std::string_view message, SourceLocation location) noexcept {
  report_and_exit({message}, location, false);
}

void unwrap_failed(const Error& error, SourceLocation location) noexcept {
  report_and_exit({"called `Result::unwrap()` on an `Err` value: ", error.debug}, location, false);
}

void allocation_failed(std::size_t size) noexcept {
  claim_report();
  ReportWriter out;
  out << "memory allocation of " << static_cast<unsigned long long>(size) << " bytes failed\n";
  out.flush();
  if (out.error() != 0) printing_failed(out.error());
  ::_exit(kFatalExitStatus);
}

}  // namespace vireo
