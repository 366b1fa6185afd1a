#include "x11_windows.hpp"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "x11_properties.hpp"

namespace e2e {

X11Display::X11Display(const std::string& name) {
  // Under a full parallel run the shared server has been seen to refuse a connection for a moment;
  // a display that is there accepts one within the deadline, one that is not never does.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int attempts = 0;
  while ((display_ = XOpenDisplay(name.empty() ? nullptr : name.c_str())) == nullptr) {
    const int error = errno;
    if (++attempts == 1) {
      std::fprintf(stderr, "X11Display: the X server refused a connection (%s); trying again\n",
                   std::strerror(error));
    }
    if (std::chrono::steady_clock::now() > deadline) {
      const char* display = std::getenv("DISPLAY");
      throw std::runtime_error("no X display " +
                               (name.empty() ? std::string(display ? display : "(none)") : name) +
                               " (run the tests under xvfb-run)");
    }
    poll(nullptr, 0, 100);
  }
  tolerate_vanished_windows();
  XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask | PropertyChangeMask);
}

X11Display::~X11Display() {
  XCloseDisplay(display_);
}

std::vector<TopLevel> X11Display::windows_of(pid_t pid) {
  std::vector<TopLevel> out;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  XSync(display_, False);
  if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return out;
  for (unsigned int i = 0; i < count; ++i) {
    const Window w = children[i];
    if (first_long_property(display_, w, "_NET_WM_PID") != static_cast<long>(pid)) continue;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display_, w, &attributes)) continue;
    if (attributes.map_state != IsViewable) continue;
    if (attributes.override_redirect) continue;  // tooltips and menus are not top-level windows
    TopLevel top;
    top.id = w;
    top.title = text_property(display_, w, "_NET_WM_NAME")
                    .value_or(text_property(display_, w, "WM_NAME").value_or(""));
    top.width = attributes.width;
    top.height = attributes.height;
    top.mapped = true;
    out.push_back(top);
  }
  if (children != nullptr) XFree(children);
  return out;
}

std::vector<TopLevel> X11Display::wait_for_windows(pid_t pid, std::size_t count,
                                                   std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    auto found = windows_of(pid);
    std::size_t titled = 0;
    for (const auto& w : found) titled += w.title.empty() ? 0u : 1u;
    if (titled >= count) return found;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return found;
    // Until the server reports a change in the window tree (or a property), or the deadline.
    wait_for_events(left);
    // New windows are not selected for property events; re-select on every child so title changes wake us.
    for (const auto& w : found) XSelectInput(display_, w.id, PropertyChangeMask | StructureNotifyMask);
  }
}

void X11Display::wait_for_events(std::chrono::milliseconds left) {
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
  }
  pollfd p{ConnectionNumber(display_), POLLIN, 0};
  ::poll(&p, 1, static_cast<int>(std::min<long>(left.count(), 250)));
}

bool X11Display::wait_for_popup(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    XSync(display_, False);
    bool found = false;
    if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
      for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes{};
        found = first_long_property(display_, children[i], "_NET_WM_PID") == static_cast<long>(pid) &&
                XGetWindowAttributes(display_, children[i], &attributes) && attributes.override_redirect &&
                attributes.map_state == IsViewable;
      }
      if (children != nullptr) XFree(children);
    }
    if (found) return true;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    wait_for_events(left);
  }
}

void X11Display::request_close(Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, window, False, NoEventMask, &event);
  XFlush(display_);
}

std::vector<std::pair<unsigned long, unsigned long>> X11Display::icon_sizes(Window window) {
  // Each image: its width and height, then width × height pixels.
  const std::vector<long> values = long_property(display_, window, "_NET_WM_ICON", 1L << 20);
  std::vector<std::pair<unsigned long, unsigned long>> sizes;
  for (std::size_t i = 0; i + 1 < values.size();) {
    const auto w = static_cast<unsigned long>(values[i]), h = static_cast<unsigned long>(values[i + 1]);
    sizes.emplace_back(w, h);
    i += 2 + w * h;
  }
  return sizes;
}

std::vector<std::string> X11Display::wm_class(Window window) {
  // A window can be gone by the time it is read (a program may replace its first top-level window
  // while it starts): the BadWindow that tolerate_vanished_windows() lets pass reads as no class.
  const std::string text = text_property(display_, window, "WM_CLASS").value_or("");
  // Two texts, each ended by a NUL byte.
  std::vector<std::string> names;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\0', start), text.size());
    names.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

}  // namespace e2e
