/*
 * Runs the program named by VIREO_FATAL_PROBE with one command argument and waits for it to end.
 * Its standard output, and standard error when captured, go into anonymous memory files that are
 * read back from offset zero once the child has been reaped. The child gets the parent's
 * environment without VIREO_BACKTRACE, followed by the caller's extra entries, and starts with
 * SIGPIPE at its default action. probe_site scans the probe's source for a line ending in a "//
 * site:<name>" marker and reports that line's number and a column.
 */
#include "probe_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

// The child's environment is built from this list and passed explicitly to posix_spawn.
extern char** environ;

namespace vireo::testing {
namespace {

// A file descriptor that closes itself.
class Fd {
 public:
  // A failed memfd_create (-1) becomes an exception here, before anything is spawned.
  explicit Fd(int fd) : fd_(fd) {
    if (fd_ < 0) throw std::runtime_error("could not open a descriptor");
  }
  // Copying is deleted so that each descriptor is closed exactly once.
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { ::close(fd_); }
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string read_all(const Fd& file) {
  std::string text;
  char chunk[4096];
  off_t offset = 0;
  for (;;) {
    // pread reads from an explicit offset; the child's writes through the duplicated descriptor
    // moved the shared file offset to the end, so a plain read would find nothing.
    const ssize_t n = ::pread(file.get(), chunk, sizeof(chunk), offset);
    // Stops at end of file and also on an error, returning whatever was read so far.
    if (n <= 0) return text;
    text.append(chunk, static_cast<std::size_t>(n));
    offset += n;
  }
}

// posix_spawn's C structures, released on every path.
struct SpawnActions {
  posix_spawn_file_actions_t actions;
  SpawnActions() { posix_spawn_file_actions_init(&actions); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
};
struct SpawnAttributes {
  posix_spawnattr_t attributes;
  SpawnAttributes() { posix_spawnattr_init(&attributes); }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes); }
};

}  // namespace

bool ProbeRun::exited_with(int code) const {
  return WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == code;
}

std::string ProbeRun::describe_end() const {
  if (WIFEXITED(wait_status)) return "exit " + std::to_string(WEXITSTATUS(wait_status));
  if (WIFSIGNALED(wait_status)) return "signal " + std::to_string(WTERMSIG(wait_status));
  return "wait status " + std::to_string(wait_status);
}

ProbeRun run_probe(const std::string& command, const ProbeOptions& options) {
  // With MFD_CLOEXEC the memfd itself closes at the child's exec; only the copy made on descriptor
  // 1 by dup2 survives, since dup2 does not carry close-on-exec.
  const Fd out(memfd_create("probe-stdout", MFD_CLOEXEC));
  // Created in every mode; when stderr is not captured, nothing is written to it and err reads
  // back empty.
  const Fd err(memfd_create("probe-stderr", MFD_CLOEXEC));

  SpawnActions actions;
  posix_spawn_file_actions_adddup2(&actions.actions, out.get(), 1);
  switch (options.stderr_mode) {
    case ProbeOptions::Stderr::Captured:
      posix_spawn_file_actions_adddup2(&actions.actions, err.get(), 2);
      break;
    case ProbeOptions::Stderr::Closed:
      posix_spawn_file_actions_addclose(&actions.actions, 2);
      break;
    case ProbeOptions::Stderr::GivenFd:
      posix_spawn_file_actions_adddup2(&actions.actions, options.stderr_fd, 2);
      break;
  }

  // The child starts with SIGPIPE at its default action (ending it), whatever the test runner does.
  SpawnAttributes attributes;
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGPIPE);
  // Resets only SIGPIPE, and only because the flag set on the next line tells posix_spawn to apply
  // this set.
  posix_spawnattr_setsigdefault(&attributes.attributes, &signals);
  posix_spawnattr_setflags(&attributes.attributes, POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> env_texts;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    // Drops the runner's own setting so that the probe never inherits it.
    if (std::string_view(*entry).starts_with("VIREO_BACKTRACE=")) continue;
    env_texts.emplace_back(*entry);
  }
  env_texts.insert(env_texts.end(), options.extra_env.begin(), options.extra_env.end());
  std::vector<char*> env;
  // env points into the strings of env_texts, which must stay alive and unresized until
  // posix_spawn returns.
  for (std::string& text : env_texts) env.push_back(text.data());
  env.push_back(nullptr);

  std::string program = VIREO_FATAL_PROBE;
  std::string argument = command;
  // argv needs non-const char*, so writable copies of the program path and command are used.
  char* argv[] = {program.data(), argument.data(), nullptr};

  ProbeRun run;
  const int spawned =
      posix_spawn(&run.pid, program.c_str(), &actions.actions, &attributes.attributes, argv, env.data());
  // posix_spawn reports failure through its return value, an error number, not through -1.
  if (spawned != 0) throw std::runtime_error("could not start the probe");
  // Repeats the wait until waitpid reports the child, so a call interrupted by a signal does not
  // cut the wait short.
  while (::waitpid(run.pid, &run.wait_status, 0) < 0) {
  }
  // Read only after the child has ended, when both files hold everything it wrote.
  run.out = read_all(out);
  run.err = read_all(err);
  return run;
}

ProbeSite probe_site(const std::string& name) {
  std::ifstream source(VIREO_FATAL_PROBE_SOURCE);
  const std::string marker = "// site:" + name;
  std::string line;
  // Lines are counted from 1; a source that cannot be opened reads no lines and ends in the throw
  // below.
  for (unsigned number = 1; std::getline(source, line); ++number) {
    // The marker must end the line. The column is the 0-based index of the first '(' plus one, so
    // for "  f(x); // site:a" it is 3 + 1 = 4, the 1-based column of the parenthesis.
    if (line.ends_with(marker)) return {number, static_cast<unsigned>(line.find('(') + 1)};
  }
  throw std::runtime_error("no site " + name + " in the probe's source");
}

}  // namespace vireo::testing
