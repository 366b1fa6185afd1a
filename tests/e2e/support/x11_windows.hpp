// Looks at the X server the way a window manager would: the top-level windows of a process, their
// titles, sizes and icons, and a close request (WM_DELETE_WINDOW) as a user's click on "close" sends.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct TopLevel {
  Window id = 0;
  std::string title;
  int width = 0;
  int height = 0;
  bool mapped = false;
};

class X11Display {
 public:
  // Opens the display `name` (":<n>"), or $DISPLAY when it is empty; throws when there is none.
  explicit X11Display(const std::string& name = "");
  ~X11Display();
  X11Display(const X11Display&) = delete;
  X11Display& operator=(const X11Display&) = delete;

  // The mapped top-level windows whose _NET_WM_PID is `pid`.
  std::vector<TopLevel> windows_of(pid_t pid);
  // Waits, driven by the server's structure events, until `pid` has at least `count` mapped windows
  // with a non-empty title; returns them, or what there is when the deadline passes.
  std::vector<TopLevel> wait_for_windows(pid_t pid, std::size_t count, std::chrono::milliseconds timeout);
  // Whether `pid` shows a menu or another override-redirect popup now, waited for until the deadline.
  bool wait_for_popup(pid_t pid, std::chrono::milliseconds timeout);
  // Sends the window manager's close request.
  void request_close(Window window);
  // The _NET_WM_ICON property: (width, height) of each image it holds.
  std::vector<std::pair<unsigned long, unsigned long>> icon_sizes(Window window);
  // WM_CLASS: the instance name, then the class name (empty when the window has none or is gone).
  std::vector<std::string> wm_class(Window window);

 private:
  // Sleeps until the server sends an event (the ones read before are let go), at most `left` and at
  // most a quarter of a second.
  void wait_for_events(std::chrono::milliseconds left);

  Display* display_ = nullptr;
};

}  // namespace e2e
