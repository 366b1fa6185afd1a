// The web content sandbox: WebKit runs every web process, and the D-Bus proxy that stands between it
// and the session's buses, inside bubblewrap. When bubblewrap cannot run (not installed, or the
// kernel gives it no user namespaces) WebKitGTK aborts in g_error with a message about "dbus-proxy"
// and a trap signal; so the framework tries the sandbox first and stops with the cause instead.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace vireo::gtk {

// The programs WebKitGTK runs for its sandbox. Their paths are fixed when WebKit is built (Debian's
// are these); WebKit does not look them up in PATH.
inline constexpr char kBubblewrapPath[] = "/usr/bin/bwrap";
inline constexpr char kDbusProxyPath[] = "/usr/bin/xdg-dbus-proxy";

// A trial run of the sandbox: bubblewrap with the namespaces WebKit asks for, running the D-Bus proxy
// (which only prints its version). Started early and collected later, so that it runs while the rest
// of the application is built. Main thread.
class WebSandboxTrial {
 public:
  // Starts the trial; a failure to start is kept for finish().
  static WebSandboxTrial start();
  WebSandboxTrial(WebSandboxTrial&& other) noexcept;
  WebSandboxTrial& operator=(WebSandboxTrial&&) = delete;
  WebSandboxTrial(const WebSandboxTrial&) = delete;
  WebSandboxTrial& operator=(const WebSandboxTrial&) = delete;
  ~WebSandboxTrial();  // waits for the trial if finish() was not called

  // Waits for the trial: nothing when the sandbox runs, otherwise the cause, e.g. "/usr/bin/bwrap is
  // missing (install the bubblewrap package)" or bubblewrap's own complaint.
  std::optional<std::string> finish();

 private:
  WebSandboxTrial() = default;
  void collect(int* wait_status);

  pid_t pid_ = -1;
  int error_fd_ = -1;  // bubblewrap's standard error
  std::string start_failure_;
};

}  // namespace vireo::gtk
