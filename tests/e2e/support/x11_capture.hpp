// What a user sees and copies on a test's X server: a window's pixels and the clipboard's text.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;  // row by row

  Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
  // Writes the picture as a PNG file; false when it cannot.
  bool save_png(const std::string& path) const;
};

// The window's client area as the X server `display` (":<n>") shows it now; nothing when the window
// is not viewable.
std::optional<Screenshot> capture_window(const std::string& display, unsigned long window);

// The text that the owner of the CLIPBOARD selection on `display` hands out (UTF8_STRING); nothing
// when there is no owner or no answer before the deadline.
std::optional<std::string> clipboard_text(const std::string& display, std::chrono::milliseconds timeout);

}  // namespace e2e
