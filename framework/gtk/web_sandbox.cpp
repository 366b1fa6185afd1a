/*
 * Tries out the web content sandbox by running bubblewrap, in every namespace over a read-only
 * root, around the D-Bus proxy's version query, then reads what bubblewrap wrote to standard error
 * and reaps it. start() keeps any failure to begin in start_failure_ instead of failing at once,
 * and finish() returns that text before anything else. collect() closes the error pipe and waits
 * for the child. The destructor calls it too, so a trial that is never finished is still reaped,
 * and it resets both fields so a second call does nothing.
 */
#include "web_sandbox.hpp"

#include <gio/gio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <utility>

#include "core/gobject_ptr.hpp"

namespace vireo::gtk {
namespace {

std::string missing(const char* path, const char* package) {
  std::string text(path);
  text.append(" is missing (install the ").append(package).append(" package)");
  return text;
}

// The first line of what bubblewrap wrote, without its end.
std::string first_line(std::string text) {
  if (const auto end = text.find('\n'); end != std::string::npos) text.resize(end);
  return text;
}

}  // namespace

WebSandboxTrial WebSandboxTrial::start() {
  WebSandboxTrial trial;
  if (!g_file_test(kBubblewrapPath, G_FILE_TEST_IS_EXECUTABLE)) {
    trial.start_failure_ = missing(kBubblewrapPath, "bubblewrap");
    return trial;
  }
  if (!g_file_test(kDbusProxyPath, G_FILE_TEST_IS_EXECUTABLE)) {
    trial.start_failure_ = missing(kDbusProxyPath, "xdg-dbus-proxy");
    return trial;
  }
  // Every namespace WebKit's web processes get (user, pid, network, IPC, UTS), over a read-only view
  // of the file system.
  const char* argv[] = {
      kBubblewrapPath, "--unshare-all", "--die-with-parent", "--ro-bind", "/", "/", "--", kDbusProxyPath,
      "--version",     nullptr};
  GError* raw_error = nullptr;
  GPid pid = -1;
  int error_fd = -1;
  // Not reaping lets collect() wait for the child itself; standard error is the only pipe kept
  // open.
  const auto flags = static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL |
                                              G_SPAWN_STDIN_FROM_DEV_NULL | G_SPAWN_CLOEXEC_PIPES);
  if (!g_spawn_async_with_pipes(nullptr, const_cast<char**>(argv), nullptr, flags, nullptr, nullptr, &pid,
                                nullptr, nullptr, &error_fd, &raw_error)) {
    const GErrorPtr error(raw_error);
    trial.start_failure_.append("cannot start ").append(kBubblewrapPath).append(": ").append(error->message);
    return trial;
  }
  trial.pid_ = pid;
  trial.error_fd_ = error_fd;
  return trial;
}

// The moved-from trial is left with -1 in both fields, so only one object closes the pipe and
// reaps the child.
WebSandboxTrial::WebSandboxTrial(WebSandboxTrial&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      error_fd_(std::exchange(other.error_fd_, -1)),
      start_failure_(std::move(other.start_failure_)) {}

WebSandboxTrial::~WebSandboxTrial() {
  int wait_status = 0;
  collect(&wait_status);
}

void WebSandboxTrial::collect(int* wait_status) {
  // The pipe is closed before the wait, so a child that still writes cannot block on a full pipe
  // while the destructor waits.
  if (error_fd_ >= 0) {
    close(error_fd_);
    error_fd_ = -1;
  }
  if (pid_ > 0) {
    // The wait is retried only when a signal interrupted it.
    while (waitpid(pid_, wait_status, 0) < 0 && errno == EINTR) {
    }
    g_spawn_close_pid(pid_);
    pid_ = -1;
  }
}

std::optional<std::string> WebSandboxTrial::finish() {
  // A failure to start is reported before the pid is checked, since no child exists then.
  if (!start_failure_.empty()) return start_failure_;
  if (pid_ <= 0) return "the trial was already collected";
  // bubblewrap writes at most a line or two: read to the end, then reap it.
  std::string said;
  std::array<char, 512> buffer{};
  for (;;) {
    const ssize_t n = read(error_fd_, buffer.data(), buffer.size());
    if (n > 0) {
      said.append(buffer.data(), static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  int wait_status = 0;
  collect(&wait_status);
  GError* raw_error = nullptr;
  // A zero exit status means the sandbox runs. Otherwise the cause is bubblewrap's first line, or
  // GLib's description of the status when bubblewrap wrote nothing.
  if (g_spawn_check_wait_status(wait_status, &raw_error)) return std::nullopt;
  const GErrorPtr error(raw_error);
  std::string cause = first_line(said);
  if (cause.empty()) cause.append(kBubblewrapPath).append(": ").append(error->message);
  return cause;
}

}  // namespace vireo::gtk
