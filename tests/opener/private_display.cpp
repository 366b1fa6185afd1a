/*
 * Starts an Xvfb server in a forked child and learns its display from the number Xvfb writes to a
 * pipe, then exports it as DISPLAY for this process. The constructor blocks for up to 30 seconds.
 * If the server fails, it kills and reaps the child and throws. The destructor ends and reaps the
 * server.
 */
#include "private_display.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace opener_test {

PrivateDisplay::PrivateDisplay() {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
  const std::string fd_text = std::to_string(pipe_fds[1]);
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(pipe_fds[0]);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    // Xvfb picks a free display number itself and writes it to the descriptor.
    ::execlp("Xvfb", "Xvfb", "-displayfd", fd_text.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
             "tcp", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  if (pid_ < 0) {
    ::close(pipe_fds[0]);
    throw std::runtime_error("fork failed");
  }
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Reads one byte at a time until a newline. Each poll is given only the time left, so all
  // waiting together stays under the deadline. A read of 0 means Xvfb exited without writing,
  // because the parent has already closed its own write end.
  while (number.empty() || number.back() != '\n') {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd wait_for{pipe_fds[0], POLLIN, 0};
    if (left.count() <= 0 || ::poll(&wait_for, 1, static_cast<int>(left.count())) <= 0) break;
    char c = 0;
    if (::read(pipe_fds[0], &c, 1) != 1) break;
    number += c;
  }
  ::close(pipe_fds[0]);
  if (number.empty() || number.back() != '\n') {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    throw std::runtime_error("Xvfb did not start");
  }
  // For example, "99\n" becomes the name ":99".
  number.pop_back();
  name_ = ":" + number;
  ::setenv("DISPLAY", name_.c_str(), 1);
}

// pid_ is always a started child here, because the constructor throws otherwise. waitpid reaps it
// so no zombie is left behind.
PrivateDisplay::~PrivateDisplay() {
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
}

}  // namespace opener_test
