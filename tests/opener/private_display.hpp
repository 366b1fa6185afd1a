// An X server of the test's own (Xvfb), so that a test that clicks with the real pointer is not
// disturbed by windows of other tests running at the same time on the shared display.
#pragma once

#include <sys/types.h>

#include <string>

namespace opener_test {

class PrivateDisplay {
 public:
  // Starts Xvfb on a free display number and points this process's DISPLAY at it, so that the
  // X11 helpers and children started afterwards use it. Throws when the server does not start.
  PrivateDisplay();
  ~PrivateDisplay();  // ends the server
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  const std::string& name() const { return name_; }  // ":<n>"

 private:
  pid_t pid_ = -1;
  std::string name_;
};

}  // namespace opener_test
