// Starts a program as a child process with its own environment and captures what it writes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct ExitStatus {
  bool exited = false;  // false: killed by a signal
  int code = -1;        // exit status, or the signal number
};

struct ChildOptions {
  std::map<std::string, std::string> set_env;  // added or replaced
  std::vector<std::string> unset_env;
  std::optional<unsigned long> address_space_limit;  // RLIMIT_AS in bytes
  bool close_standard_error = false;                 // start the child with descriptor 2 closed
};

class ChildProcess {
 public:
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const ChildOptions& options = {});
  ~ChildProcess();  // kills the child if it still runs
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // Waits for the child to end; nothing when the deadline passes first.
  std::optional<ExitStatus> wait(std::chrono::milliseconds timeout);
  bool running();
  void signal(int signal_number);
  // What the child wrote so far to standard output and standard error.
  std::string standard_output() const;
  std::string standard_error() const;

 private:
  pid_t pid_ = -1;
  std::optional<ExitStatus> status_;
  std::string out_path_;
  std::string err_path_;
};

// A fresh directory under /tmp, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The XDG data, cache and configuration folders of a child set to folders under `home`, so that a
// program under test keeps its cookies, storage and caches apart from every other test's.
std::map<std::string, std::string> xdg_home_under(const TempDir& home);

}  // namespace e2e
