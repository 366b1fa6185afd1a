// The fatal report and the fast exit, watched from outside: each case runs the probe program as a child.
#include <fcntl.h>
#include <unistd.h>

#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "probe_process.hpp"

namespace vireo::testing {
namespace {

// The exit status of every fatal stop, failed allocations included.
constexpr int kFatalStatus = 7;
// Ends each report unless a backtrace is asked for, in which case the backtrace takes its place.
const std::string kNote = "note: run with `VIREO_BACKTRACE=1` environment variable to display a backtrace\n";

// "file:line:column" of a stop site in the probe, as the report names it.
std::string location(const std::string& site) {
  // probe_site finds where the named site comment sits in the probe source, so the expected
  // location is never written out by hand.
  const ProbeSite at = probe_site(site);
  return "tests/core/fatal_probe.cpp:" + std::to_string(at.line) + ":" + std::to_string(at.column);
}

// The opening of a report: a blank line, the thread's name and system id, and the stop's location.
// For example, head("main", 1234, "stop") starts "\nthread 'main' (1234) panicked at
// tests/core/fatal_probe.cpp:".
std::string head(std::string_view thread, long tid, const std::string& site) {
  return "\nthread '" + std::string(thread) + "' (" + std::to_string(tid) + ") panicked at " +
         location(site) + ":\n";
}

// Options that hand the given descriptor to the probe as its stderr, so the test controls the pipe
// the report goes into.
ProbeOptions stderr_to(int fd) {
  ProbeOptions options;
  options.stderr_mode = ProbeOptions::Stderr::GivenFd;
  options.stderr_fd = fd;
  return options;
}

// A pipe whose descriptors close themselves.
struct Pipe {
  int read_end = -1;
  int write_end = -1;
  Pipe() {
    int fds[2];
    // O_CLOEXEC closes both ends across exec; the throw ends the test if no pipe can be made.
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    read_end = fds[0];
    write_end = fds[1];
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  ~Pipe() {
    close_read();
    close_write();
  }
  // Resetting to -1 makes any later close, including the destructor's, do nothing.
  void close_read() {
    if (read_end >= 0) ::close(read_end);
    read_end = -1;
  }
  void close_write() {
    if (write_end >= 0) ::close(write_end);
    write_end = -1;
  }
  // Reads until end of file or an error. End of file only comes once every write end is closed, so
  // the test's own write end must be closed first.
  std::string drain() {
    std::string text;
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(read_end, chunk, sizeof(chunk))) > 0) text.append(chunk, static_cast<std::size_t>(n));
    return text;
  }
};

TEST(FatalStop, WritesTheReportAndEndsWithStatus7WithoutFlushingStdout) {
  const ProbeRun run = run_probe("stop");
  EXPECT_TRUE(run.exited_with(kFatalStatus)) << run.describe_end();
  // The main thread's system id is the process id.
  EXPECT_EQ(run.err, head("main", run.pid, "stop") + "probe stop: the message\n" + kNote);
  // The probe left text without a newline in stdio's buffer, so an empty out shows that the exit
  // did not flush it.
  EXPECT_EQ(run.out, "");
}

TEST(FatalStop, UnwrapNamesTheErrorsDebugText) {
  const ProbeRun run = run_probe("unwrap");
  EXPECT_TRUE(run.exited_with(kFatalStatus)) << run.describe_end();
  EXPECT_EQ(run.err, head("main", run.pid, "unwrap") +
                         "called `Result::unwrap()` on an `Err` value: UrlParseError(bad address)\n" + kNote);
}

TEST(FatalStop, ReportsTheFullThreadNameWhileTheSystemHoldsItsFirst15Bytes) {
  const ProbeRun run = run_probe("thread");
  EXPECT_TRUE(run.exited_with(kFatalStatus)) << run.describe_end();
  // The message carries what /proc/self/task/<tid>/comm said on the stopping thread.
  const std::string name = "generated vireo context creation";
  const std::string before_tid = "\nthread '" + name + "' (";
  ASSERT_EQ(run.err.substr(0, before_tid.size()), before_tid) << run.err;
  // The thread id is not known in advance, so it is read from the report, right after the name.
  const long tid = std::stol(run.err.substr(before_tid.size()));
  EXPECT_NE(tid, run.pid) << "the report must carry the thread's own id";
  // The system keeps only the first 15 bytes of the name, "generated vireo", while the report
  // gives it in full.
  EXPECT_EQ(run.err, head(name, tid, "thread") + "comm: generated vireo\n" + kNote);
}

TEST(FatalStop, BacktraceReplacesTheNoteWhenAskedFor) {
  struct Case {
    const char* setting;
    bool backtrace;
  };
  // Both "1" and "full" turn the backtrace on; "0" keeps the note.
  for (const Case& c : {Case{"VIREO_BACKTRACE=1", true}, Case{"VIREO_BACKTRACE=full", true},
                        Case{"VIREO_BACKTRACE=0", false}}) {
    SCOPED_TRACE(c.setting);
    ProbeOptions options;
    options.extra_env = {c.setting};
    const ProbeRun run = run_probe("stop", options);
    EXPECT_TRUE(run.exited_with(kFatalStatus)) << run.describe_end();
    const std::string message = head("main", run.pid, "stop") + "probe stop: the message\n";
    ASSERT_EQ(run.err.substr(0, message.size()), message);
    const std::string rest = run.err.substr(message.size());
    if (!c.backtrace) {
      EXPECT_EQ(rest, kNote);
      continue;
    }
    EXPECT_EQ(rest.find("note: run with"), std::string::npos);
    // 17 is the length of "stack backtrace:\n".
    ASSERT_EQ(rest.substr(0, 17), "stack backtrace:\n");
    // One line per frame, each with its address; the probe's own frames are among them.
    const std::string frames = rest.substr(17);
    std::size_t lines = 0;
    // Counts the frame lines. Each must end in a newline and hold an address starting "[0x".
    for (std::size_t start = 0; start < frames.size(); ++lines) {
      const std::size_t end = frames.find('\n', start);
      ASSERT_NE(end, std::string::npos) << "unterminated frame line";
      EXPECT_NE(frames.substr(start, end - start).find("[0x"), std::string::npos) << frames;
      start = end + 1;
    }
    EXPECT_GE(lines, 3u);
    EXPECT_NE(frames.find("fatal_probe"), std::string::npos);
  }
}

TEST(FatalStop, MissingStderrCountsAsWritten) {
  ProbeOptions options;
  // With stderr closed the report has nowhere to go, yet the status must still be 7.
  options.stderr_mode = ProbeOptions::Stderr::Closed;
  const ProbeRun run = run_probe("stop", options);
  EXPECT_TRUE(run.exited_with(kFatalStatus)) << run.describe_end();
  EXPECT_EQ(run.out, "");
}

TEST(FatalStop, BrokenStderrPipeEndsWithStatus7) {
  // With SIGPIPE at its default action too: the report must not be cut short by the signal.
  for (const bool ignore_sigpipe : {true, false}) {
    SCOPED_TRACE(ignore_sigpipe ? "SIGPIPE ignored" : "SIGPIPE default");
    Pipe pipe;
    // The read end is closed before the run, so every write to stderr fails. The status must be 7
    // with SIGPIPE ignored and at its default action alike.
    pipe.close_read();
    ProbeOptions options = stderr_to(pipe.write_end);
    if (ignore_sigpipe) options.extra_env.push_back("PROBE_IGNORE_SIGPIPE=1");
    const ProbeRun run = run_probe("stop", options);
    EXPECT_TRUE(run.exited_with(kFatalStatus)) << run.describe_end();
    EXPECT_EQ(run.out, "");
  }
}

TEST(FatalStop, AFailedReportIsItselfReportedAsFailedPrinting) {
  // A one-page pipe that is nearly full and does not block: the long report cannot go in and fails
  // with EAGAIN, while the short report of that failure still fits into the page's free end.
  Pipe pipe;
  const auto page = static_cast<int>(::sysconf(_SC_PAGESIZE));
  // Shrinks the pipe to one page. Then it fills all but 600 bytes and makes writes non-blocking,
  // so a write that does not fit fails with EAGAIN instead of waiting.
  ASSERT_EQ(::fcntl(pipe.write_end, F_SETPIPE_SZ, page), page);
  // With 4096-byte pages the filler is 3496 bytes, leaving 600 free: too few for the report
  // carrying a 1500-character message.
  const std::string filler(static_cast<std::size_t>(page) - 600, '.');
  ASSERT_EQ(::write(pipe.write_end, filler.data(), filler.size()), static_cast<ssize_t>(filler.size()));
  ASSERT_EQ(::fcntl(pipe.write_end, F_SETFL, O_NONBLOCK), 0);

  const ProbeRun run = run_probe("long-stop", stderr_to(pipe.write_end));
  // Closing the test's write end lets drain reach end of file, since the probe has already exited.
  pipe.close_write();
  EXPECT_TRUE(run.exited_with(kFatalStatus)) << run.describe_end();
  const std::string written = pipe.drain();
  ASSERT_EQ(written.substr(0, filler.size()), filler);
  // The failure report points into fatal.cpp rather than the probe, at a position the test does
  // not pin down, so a regex matches it.
  const std::regex report("\nthread 'main' \\(" + std::to_string(run.pid) +
                          "\\) panicked at framework/core/fatal\\.cpp:[0-9]+:[0-9]+:\n"
                          "failed printing to stderr: Resource temporarily unavailable \\(os error 11\\)\n" +
                          kNote);
  EXPECT_TRUE(std::regex_match(written.substr(filler.size()), report)) << written.substr(filler.size());
}

TEST(FatalStop, FailedAllocationReportsItsSize) {
  struct Case {
    const char* command;
    std::string size;
  };
  // The three operator new forms ask for SIZE_MAX / 2. The vector case asks for 1073741824 bytes
  // under a 512 MiB address-space limit.
  const std::string huge = std::to_string(SIZE_MAX / 2);
  for (const Case& c : {Case{"new", huge}, Case{"new[]", huge}, Case{"aligned-new", huge},
                        Case{"vector-under-limit", std::to_string(1u << 30)}}) {
    SCOPED_TRACE(c.command);
    const ProbeRun run = run_probe(c.command);
    EXPECT_TRUE(run.exited_with(kFatalStatus)) << run.describe_end() << "\n" << run.err;
    // An allocation failure is reported in one line, with no thread head and no note.
    EXPECT_EQ(run.err, "memory allocation of " + c.size + " bytes failed\n");
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
}  // namespace vireo::testing
