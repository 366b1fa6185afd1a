// Runs the fatal probe as a child process with its standard output and standard error captured
// separately, so that tests see exactly what the process wrote and how it ended.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace vireo::testing {

struct ProbeOptions {
  // "NAME=value" entries; VIREO_BACKTRACE is never inherited. PROBE_IGNORE_SIGPIPE=1 makes the probe
  // ignore SIGPIPE, which otherwise keeps its default action.
  std::vector<std::string> extra_env;
  enum class Stderr { Captured, Closed, GivenFd } stderr_mode = Stderr::Captured;
  int stderr_fd = -1;  // the child's standard error for Stderr::GivenFd
};

struct ProbeRun {
  pid_t pid = 0;
  int wait_status = 0;
  std::string out;
  std::string err;

  bool exited_with(int code) const;
  std::string describe_end() const;  // "exit 7", "signal 6", ... for failure messages
};

ProbeRun run_probe(const std::string& command, const ProbeOptions& options = {});

// The location that a "site:<name>" line of the probe's source reports: the line number and the
// column of the call's opening parenthesis, where GCC places a call expression.
struct ProbeSite {
  unsigned line = 0;
  unsigned column = 0;
};
ProbeSite probe_site(const std::string& name);

}  // namespace vireo::testing
