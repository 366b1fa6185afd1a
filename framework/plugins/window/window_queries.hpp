// Reading a GTK window back in physical pixels: geometry, state and the monitors it can be on.
#pragma once

#include <gtk/gtk.h>

#include <optional>

#include <nlohmann/json.hpp>

#include "gtk_window.hpp"

namespace vireo::plugins {

struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The client area (inner) and the frame with the window manager's decorations (outer), in physical
// pixels of the root window. An unrealized window has its requested size at (0, 0).
PixelRect inner_rect(GtkWindow* window);
PixelRect outer_rect(GtkWindow* window);

// The window's GDK state bits (0 before it is realized).
GdkWindowState window_state(GtkWindow* window);

// {"name", "size", "position", "workArea": {"position", "size"}, "scaleFactor"}, physical pixels.
nlohmann::json monitor_json(GdkMonitor* monitor);
// The monitor whose area holds the physical point, or nothing.
GdkMonitor* monitor_at_physical_point(GdkDisplay* display, double x, double y);

// "dark" or "light": the window's own theme if it has one, else the desktop's GTK settings.
const char* window_theme(const gtk::WindowHost& host);

}  // namespace vireo::plugins
