/*
 * Runs a private Xvfb server, optionally with openbox as window manager, and opens an Xlib
 * connection to it for inspecting the windows of a program under test. The constructor waits until
 * Xvfb reports its display number and, when asked, until the window manager announces itself, both
 * within one 20-second deadline. The query methods read window trees, geometry and EWMH
 * properties, calling XSync first so that requests already sent are processed. The waiting methods
 * poll the connection's socket and drain its events. move_pointer, pointer and xdotool act on the
 * same display.
 */
#include "private_display.hpp"

#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "x11_properties.hpp"

namespace e2e {

using namespace std::chrono_literals;

// With -displayfd 1, Xvfb writes its display number to descriptor 1, which ChildProcess sends to a
// file. The loop rereads that file until a full line appears, so "5\n" gives ":5".
PrivateDisplay::PrivateDisplay(bool window_manager) {
  // Xvfb picks a free display and writes its number to standard output.
  server_ = std::make_unique<ChildProcess>(
      VELMORA_XVFB,
      std::vector<std::string>{"-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"});
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (name_.empty()) {
    const std::string out = server_->standard_output();
    if (out.find('\n') != std::string::npos) {
      name_ = std::string(":").append(out, 0, out.find('\n'));
    } else if (std::chrono::steady_clock::now() > deadline || !server_->running()) {
      throw std::runtime_error("Xvfb did not start: " + server_->standard_error());
    } else {
      std::this_thread::sleep_for(10ms);
    }
  }
  display_ = XOpenDisplay(name_.c_str());
  if (display_ == nullptr) throw std::runtime_error("cannot open " + name_);
  tolerate_vanished_windows();
  if (!window_manager) return;

  const Window root = DefaultRootWindow(display_);
  // Property changes on the root window make the connection readable, so the poll below wakes when
  // the window manager sets its check property. The drained events are not used otherwise.
  XSelectInput(display_, root, PropertyChangeMask);
  ChildOptions options;
  options.set_env = {{"DISPLAY", name_}};
  window_manager_ =
      std::make_unique<ChildProcess>(VELMORA_OPENBOX, std::vector<std::string>{"--sm-disable"}, options);
  // Ready once it has announced itself on the root window.
  while (!first_long_property(display_, root, "_NET_SUPPORTING_WM_CHECK")) {
    if (std::chrono::steady_clock::now() > deadline || !window_manager_->running()) {
      throw std::runtime_error("openbox did not start: " + window_manager_->standard_error());
    }
    pollfd p{ConnectionNumber(display_), POLLIN, 0};
    ::poll(&p, 1, 100);
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
    }
  }
}

// The connection is closed before the window manager and then the server are killed by the
// ChildProcess destructors.
PrivateDisplay::~PrivateDisplay() {
  if (display_ != nullptr) XCloseDisplay(display_);
  window_manager_.reset();
  server_.reset();
}

// Depth-first search of the window tree under parent, stopping at the first match. The client is a
// viewable, non-override-redirect window whose _NET_WM_PID equals pid and whose _NET_WM_NAME is
// not empty. Any other viewable window is searched below, which reaches a client reparented into a
// window-manager frame. Windows that are not viewable are skipped together with their children.
std::optional<ClientWindow> PrivateDisplay::find_client(Window parent, pid_t pid) {
  Window root = 0, up = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display_, parent, &root, &up, &children, &count)) return std::nullopt;
  std::optional<ClientWindow> found;
  for (unsigned int i = 0; i < count && !found; ++i) {
    const Window w = children[i];
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display_, w, &attributes) || attributes.map_state != IsViewable) continue;
    if (!attributes.override_redirect &&
        first_long_property(display_, w, "_NET_WM_PID") == static_cast<long>(pid) &&
        !text_property(display_, w, "_NET_WM_NAME").value_or("").empty()) {
      found = geometry(w);
    } else {
      found = find_client(w, pid);
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

std::optional<ClientWindow> PrivateDisplay::wait_for_client(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    XSync(display_, False);
    if (auto found = find_client(DefaultRootWindow(display_), pid)) return found;
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(20ms);
  }
}

// XTranslateCoordinates gives the window's origin in root coordinates, so a reparented window
// reports its place on screen rather than its offset inside the frame.
ClientWindow PrivateDisplay::geometry(Window window) {
  XSync(display_, False);
  XWindowAttributes attributes{};
  XGetWindowAttributes(display_, window, &attributes);
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
  return ClientWindow{window, x, y, attributes.width, attributes.height};
}

std::vector<long> PrivateDisplay::frame_extents(Window window) {
  XSync(display_, False);
  return long_property(display_, window, "_NET_FRAME_EXTENTS");
}

// The atoms of the state list are turned into names such as _NET_WM_STATE_FULLSCREEN.
std::vector<std::string> PrivateDisplay::net_wm_state(Window window) {
  XSync(display_, False);
  std::vector<std::string> names;
  for (long atom : long_property(display_, window, "_NET_WM_STATE")) {
    if (char* name = XGetAtomName(display_, static_cast<Atom>(atom))) {
      names.emplace_back(name);
      XFree(name);
    }
  }
  return names;
}

// Selecting property changes on the window makes each state change wake the poll. Each wait is 100
// ms or whatever time is left, whichever is shorter, so 40 ms left gives a 40 ms poll. Returns
// true as soon as the atom's presence matches present.
bool PrivateDisplay::wait_for_state(Window window, const std::string& atom, bool present,
                                    std::chrono::milliseconds timeout) {
  XSelectInput(display_, window, PropertyChangeMask);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    const auto state = net_wm_state(window);
    const bool has = std::find(state.begin(), state.end(), atom) != state.end();
    if (has == present) return true;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{ConnectionNumber(display_), POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(std::min<long>(left.count(), 100)));
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
    }
  }
}

// Climbs parents up to the window whose parent is the root, which is the top-level window or its
// frame. Gives 0 when a query fails and returns the root itself unchanged.
Window PrivateDisplay::top_level_of(Window window) {
  const Window root_window = DefaultRootWindow(display_);
  while (window != 0 && window != root_window) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, window, &root, &parent, &children, &count)) return 0;
    if (children != nullptr) XFree(children);
    if (parent == root_window) return window;
    window = parent;
  }
  return window;
}

Window PrivateDisplay::focus_top_level() {
  XSync(display_, False);
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  // PointerRoot and None are not windows, so they are returned as they are.
  if (focus == PointerRoot || focus == None) return focus;
  return top_level_of(focus);
}

void PrivateDisplay::move_pointer(int x, int y) {
  // XSync makes the warp take effect before the call returns.
  XWarpPointer(display_, None, DefaultRootWindow(display_), 0, 0, 0, 0, x, y);
  XSync(display_, False);
}

std::pair<int, int> PrivateDisplay::pointer() {
  Window root = 0, child = 0;
  int x = 0, y = 0, wx = 0, wy = 0;
  unsigned int mask = 0;
  XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &x, &y, &wx, &wy, &mask);
  return {x, y};
}

void PrivateDisplay::xdotool(const std::vector<std::string>& args) {
  ChildOptions options;
  options.set_env = {{"DISPLAY", name_}};
  // Runs xdotool against this display and waits up to 10 s. A tool still running then is killed by
  // the ChildProcess destructor.
  ChildProcess tool(VELMORA_XDOTOOL, args, options);
  tool.wait(10s);
}

}  // namespace e2e
