/*
 * Captures what a user would see or copy on a given X server, opening a fresh connection for each
 * call and closing it through DisplayPtr on every return. capture_window reads the window's pixels
 * as an XImage and turns each one into Rgb through the visual's colour masks, and save_png writes
 * the result out through gdk-pixbuf. clipboard_text asks the CLIPBOARD owner to convert its
 * selection to UTF8_STRING into a property on a throwaway window, then drains events and polls the
 * connection until SelectionNotify arrives or the deadline passes.
 */
#include "x11_capture.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <poll.h>

#include <algorithm>
#include <memory>

namespace e2e {
namespace {

struct DisplayClose {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayClose>;

struct ImageDestroy {
  void operator()(XImage* image) const { XDestroyImage(image); }
};

// The byte of `value` that `mask` selects, scaled to 0..255.
std::uint8_t channel(unsigned long value, unsigned long mask) {
  // A zero mask would make the shift loop below run forever.
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  const unsigned long top = mask >> shift;
  // For a 5-bit red mask 0xF800, shift is 11 and top is 31; a value with only bit 0x8000 set gives
  // 16 × 255 / 31 = 131.
  return static_cast<std::uint8_t>(((value & mask) >> shift) * 255 / top);
}

}  // namespace

bool Screenshot::save_png(const std::string& path) const {
  std::vector<guchar> bytes;
  bytes.reserve(pixels.size() * 3);
  for (const Rgb& p : pixels) bytes.insert(bytes.end(), {p.r, p.g, p.b});
  // The stride is width × 3 because the bytes are packed RGB; the pixbuf gets no destroy function,
  // so `bytes` must outlive it, which holds because it is unreferenced before returning.
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(bytes.data(), GDK_COLORSPACE_RGB, FALSE, 8, width, height,
                                               width * 3, nullptr, nullptr);
  if (pixbuf == nullptr) return false;
  GError* error = nullptr;
  const bool saved = gdk_pixbuf_save(pixbuf, path.c_str(), "png", &error, nullptr);
  if (error != nullptr) g_error_free(error);
  g_object_unref(pixbuf);
  return saved;
}

std::optional<Screenshot> capture_window(const std::string& display_name, unsigned long window) {
  DisplayPtr display(XOpenDisplay(display_name.c_str()));
  if (!display) return std::nullopt;
  XWindowAttributes attributes{};
  // Only a viewable window is captured.
  if (!XGetWindowAttributes(display.get(), window, &attributes) || attributes.map_state != IsViewable) {
    return std::nullopt;
  }
  std::unique_ptr<XImage, ImageDestroy> image(
      XGetImage(display.get(), window, 0, 0, static_cast<unsigned>(attributes.width),
                static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap));
  if (!image) return std::nullopt;
  Screenshot shot{attributes.width, attributes.height, {}};
  // Pixels are pushed row by row, the order Screenshot::at indexes.
  shot.pixels.reserve(static_cast<std::size_t>(shot.width * shot.height));
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const unsigned long pixel = XGetPixel(image.get(), x, y);
      shot.pixels.push_back({channel(pixel, image->red_mask), channel(pixel, image->green_mask),
                             channel(pixel, image->blue_mask)});
    }
  }
  return shot;
}

std::optional<std::string> clipboard_text(const std::string& display_name,
                                          std::chrono::milliseconds timeout) {
  DisplayPtr display(XOpenDisplay(display_name.c_str()));
  if (!display) return std::nullopt;
  Display* d = display.get();
  const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  const Atom target = XInternAtom(d, "E2E_CLIPBOARD", False);
  // Without an owner nobody would answer the request, so the call returns at once rather than
  // waiting out the timeout.
  if (XGetSelectionOwner(d, clipboard) == None) return std::nullopt;
  // The owner writes its answer into the `target` property of this 1 × 1 window.
  const Window requestor = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  XConvertSelection(d, clipboard, utf8, target, requestor, CurrentTime);
  XFlush(d);

  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    while (XPending(d) > 0) {
      XEvent event;
      XNextEvent(d, &event);
      if (event.type != SelectionNotify || event.xselection.requestor != requestor) continue;
      // A property of None means the owner refused the conversion.
      if (event.xselection.property == None) return std::nullopt;
      Atom type = None;
      int format = 0;
      unsigned long count = 0, left = 0;
      unsigned char* data = nullptr;
      // Reads up to 1 << 20 longs, and deleting the property after reading tells the owner the
      // transfer is done.
      XGetWindowProperty(d, requestor, target, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count,
                         &left, &data);
      std::optional<std::string> text;
      // Only 8-bit data is taken as text; then count is the number of bytes.
      if (data != nullptr && format == 8) text = std::string(reinterpret_cast<const char*>(data), count);
      if (data != nullptr) XFree(data);
      return text;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    // Sleeps at most 100 ms before draining the queue again.
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(std::min<long>(left.count(), 100)));
  }
}

}  // namespace e2e
