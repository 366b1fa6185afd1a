#include "x11_windows.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <stdexcept>

namespace e2e {

X11Display::X11Display() {
  display_ = XOpenDisplay(nullptr);
  if (display_ == nullptr) throw std::runtime_error("no X display (run the tests under xvfb-run)");
  XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask | PropertyChangeMask);
}

X11Display::~X11Display() {
  XCloseDisplay(display_);
}

std::optional<std::string> X11Display::text_property(Window window, const char* name) {
  Atom property = XInternAtom(display_, name, False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display_, window, property, 0, 4096, False, AnyPropertyType, &type, &format, &count,
                         &after, &data) != Success ||
      data == nullptr) {
    return std::nullopt;
  }
  std::string text(reinterpret_cast<char*>(data), count);
  XFree(data);
  return text;
}

std::optional<long> X11Display::cardinal_property(Window window, const char* name) {
  Atom property = XInternAtom(display_, name, False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display_, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) != Success ||
      data == nullptr || count == 0) {
    if (data != nullptr) XFree(data);
    return std::nullopt;
  }
  const long value = *reinterpret_cast<long*>(data);
  XFree(data);
  return value;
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
    if (cardinal_property(w, "_NET_WM_PID") != static_cast<long>(pid)) continue;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display_, w, &attributes)) continue;
    if (attributes.map_state != IsViewable) continue;
    if (attributes.override_redirect) continue;  // tooltips and menus are not top-level windows
    TopLevel top;
    top.id = w;
    top.title = text_property(w, "_NET_WM_NAME").value_or(text_property(w, "WM_NAME").value_or(""));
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
    // Sleep until the server reports a change in the window tree (or a property), or the deadline.
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
    }
    pollfd p{ConnectionNumber(display_), POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(std::min<long>(left.count(), 250)));
    // New windows are not selected for property events; re-select on every child so title changes wake us.
    for (const auto& w : found) XSelectInput(display_, w.id, PropertyChangeMask | StructureNotifyMask);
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
  std::vector<std::pair<unsigned long, unsigned long>> sizes;
  Atom property = XInternAtom(display_, "_NET_WM_ICON", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display_, window, property, 0, 1L << 20, False, XA_CARDINAL, &type, &format, &count,
                         &after, &data) != Success ||
      data == nullptr) {
    return sizes;
  }
  const auto* values = reinterpret_cast<unsigned long*>(data);
  for (unsigned long i = 0; i + 1 < count;) {
    const unsigned long w = values[i], h = values[i + 1];
    sizes.emplace_back(w, h);
    i += 2 + w * h;
  }
  XFree(data);
  return sizes;
}

}  // namespace e2e
