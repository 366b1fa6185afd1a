/*
 * Starts a program under test with fork and execve, with a copied and edited environment, standard
 * input from /dev/null, and standard output and error sent to files in a private temporary
 * directory. The parent polls for the exit with waitpid and keeps the first status it reaps. It
 * reads the two files on demand, so a test can check output while the child still runs. The
 * destructor kills and reaps a child whose end was never seen, then deletes the files. TempDir
 * gives tests their own throw-away directories.
 */
#include "child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace e2e {
namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A child killed by a signal reports the signal number as its code, so SIGKILL gives {false, 9}.
ExitStatus decode(int raw) {
  if (WIFEXITED(raw)) return {true, WEXITSTATUS(raw)};
  return {false, WTERMSIG(raw)};
}

}  // namespace

TempDir::TempDir() {
  // mkdtemp replaces the six X's in place, so afterwards the array holds the path it created.
  char pattern[] = "/tmp/vireo-e2e.XXXXXX";
  if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const ChildOptions& options) {
  char pattern[] = "/tmp/vireo-child.XXXXXX";
  if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  out_path_ = std::string(pattern) + "/stdout";
  err_path_ = std::string(pattern) + "/stderr";

  std::map<std::string, std::string> env;
  // The inherited environment goes into a map keyed by name. An entry without "=" gets an empty
  // value, and a name that appears twice keeps its last value.
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    const std::size_t eq = entry.find('=');
    env[entry.substr(0, eq)] = eq == std::string::npos ? "" : entry.substr(eq + 1);
  }
  // No accessibility bus runs under the tests' Xvfb; without this GTK warns about it on stderr.
  env["NO_AT_BRIDGE"] = "1";
  // Removals run before additions, so a name in both unset_env and set_env ends up set. unset_env
  // can also drop NO_AT_BRIDGE.
  for (const auto& name : options.unset_env) env.erase(name);
  for (const auto& [name, value] : options.set_env) env[name] = value;
  std::vector<std::string> env_strings;
  for (const auto& [name, value] : env) env_strings.push_back(name + "=" + value);
  std::vector<char*> envp;
  // These pointers point into env_strings, which is complete and no longer grows, so they stay
  // valid until execve.
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_strings{program};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  // fork rather than posix_spawn: the address-space limit must be set in the child alone.
  pid_ = ::fork();
  // Child side only. If execve fails, the child exits with 127, and wait reports that as an
  // ordinary exit.
  if (pid_ == 0) {
    const int out = ::open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int in = ::open("/dev/null", O_RDONLY);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    // A descriptor that open returned as 0, 1 or 2 has already become a standard descriptor and
    // must stay open.
    for (const int fd : {in, out, err}) {
      if (fd > 2) ::close(fd);
    }
    if (options.close_standard_error) ::close(2);
    ::setpgid(0, 0);
    // The limit is set between fork and execve, so it binds only the new program. It is set as
    // both the soft and the hard limit, so the program cannot raise it.
    if (options.address_space_limit) {
      rlimit limit{*options.address_space_limit, *options.address_space_limit};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  if (pid_ < 0) throw std::runtime_error("fork failed");
}

ChildProcess::~ChildProcess() {
  // The child made itself a process-group leader, so killing -pid_ also reaches any processes it
  // started. The direct kill covers a child that is killed before its setpgid ran. Reaping
  // afterwards leaves no zombie.
  if (!status_ && pid_ > 0) {
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    int raw = 0;
    ::waitpid(pid_, &raw, 0);
  }
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(out_path_).parent_path(), ignored);
}

// A reaped status is cached, because waitpid cannot report the same child twice. Otherwise it
// polls with WNOHANG every 20 ms until the deadline, so a timeout of 0 is a single check.
std::optional<ExitStatus> ChildProcess::wait(std::chrono::milliseconds timeout) {
  if (status_) return status_;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    int raw = 0;
    const pid_t r = ::waitpid(pid_, &raw, WNOHANG);
    if (r == pid_) {
      status_ = decode(raw);
      return status_;
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool ChildProcess::running() {
  return !wait(std::chrono::milliseconds(0)).has_value();
}

void ChildProcess::signal(int signal_number) {
  ::kill(pid_, signal_number);
}

std::string ChildProcess::standard_output() const {
  return read_file(out_path_);
}
std::string ChildProcess::standard_error() const {
  return read_file(err_path_);
}

// Only the paths are returned; the directories themselves are not created here.
std::map<std::string, std::string> xdg_home_under(const TempDir& home) {
  return {{"XDG_DATA_HOME", home.path() + "/data"},
          {"XDG_CACHE_HOME", home.path() + "/cache"},
          {"XDG_CONFIG_HOME", home.path() + "/config"}};
}

}  // namespace e2e
