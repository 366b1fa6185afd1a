// An X server of a test's own (Xvfb, 1920 × 1080), optionally with a window manager (openbox), so
// that window state, focus and the pointer belong to one test alone; and what the server says
// about a program's window.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child_process.hpp"

struct _XDisplay;

namespace e2e {

// An X window id (Xlib's Window), kept out of this header so that Xlib's macros stay out of tests.
using XWindow = unsigned long;

struct ClientWindow {
  XWindow id = 0;
  int x = 0;  // the client area, relative to the root window
  int y = 0;
  int width = 0;
  int height = 0;
};

class PrivateDisplay {
 public:
  explicit PrivateDisplay(bool window_manager);
  ~PrivateDisplay();
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  // ":<n>", for DISPLAY.
  const std::string& name() const { return name_; }

  // The mapped, titled top-level client window of `pid`, waited for until the deadline.
  std::optional<ClientWindow> wait_for_client(pid_t pid, std::chrono::milliseconds timeout);
  // The client area as the server has it now.
  ClientWindow geometry(XWindow window);
  // _NET_FRAME_EXTENTS: left, right, top, bottom (empty without a window manager).
  std::vector<long> frame_extents(XWindow window);
  // The atoms of _NET_WM_STATE by name, e.g. "_NET_WM_STATE_MAXIMIZED_VERT".
  std::vector<std::string> net_wm_state(XWindow window);
  // Waits until `window`'s _NET_WM_STATE holds (or lacks) `atom`; false when the deadline passes.
  bool wait_for_state(XWindow window, const std::string& atom, bool present,
                      std::chrono::milliseconds timeout);
  // The window that has the keyboard focus, as its ancestor that is a child of the root window.
  XWindow focus_top_level();
  // `window`'s ancestor that is a child of the root window (a window manager's frame).
  XWindow top_level_of(XWindow window);
  void move_pointer(int x, int y);
  std::pair<int, int> pointer();
  // Runs xdotool with these arguments on this display and waits for it.
  void xdotool(const std::vector<std::string>& args);

 private:
  std::optional<ClientWindow> find_client(XWindow parent, pid_t pid);

  std::unique_ptr<ChildProcess> server_;
  std::unique_ptr<ChildProcess> window_manager_;
  std::string name_;
  _XDisplay* display_ = nullptr;
};

}  // namespace e2e
