// Window properties read with Xlib, for the tests' views of an X server.
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <vector>

namespace e2e {

// Makes a window that is gone by the time it is asked about (BadWindow) an empty answer instead of
// the end of the test process: the tests walk window trees while programs open and close windows.
// Any other X error still ends the process with its description. Process-wide; call once per display.
void tolerate_vanished_windows();

// The property's 32-bit values (CARDINAL, WINDOW, ATOM, ...), at most `limit` of them; empty when
// the window does not have it or it is not made of 32-bit values.
std::vector<long> long_property(Display* display, Window window, const char* name, long limit = 1024);
// Its first 32-bit value, or nothing.
std::optional<long> first_long_property(Display* display, Window window, const char* name);
// The property's bytes as text (STRING, UTF8_STRING), or nothing when the window does not have it
// or it is not made of bytes.
std::optional<std::string> text_property(Display* display, Window window, const char* name);

}  // namespace e2e
