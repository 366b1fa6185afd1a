/*
 * Reads a GTK window and its monitors back in physical pixels: each rectangle GDK gives in logical
 * units is multiplied by the widget's or the monitor's scale factor. Before a window is realized,
 * the readers fall back to what GTK knows without a GdkWindow: the requested size at the origin,
 * the same rectangle as its frame, and empty state bits. Monitors are found by point in the
 * display's list and rendered as the JSON shape pages receive. The theme comes from the window's
 * own flag before the desktop settings.
 */
#include "window/window_queries.hpp"

#include <algorithm>
#include <cctype>
#include <string>

#include "gobject_ptr.hpp"

namespace vireo::plugins {
namespace {

// Every field, the origin too, is multiplied: {5, 10, 400, 300} at scale 2 becomes {10, 20, 800,
// 600}.
PixelRect scaled(const GdkRectangle& r, int scale) {
  return PixelRect{r.x * scale, r.y * scale, r.width * scale, r.height * scale};
}

// The output name of a monitor ("HDMI-1", "screen" under Xvfb), or its model, or nothing.
std::optional<std::string> monitor_name(GdkMonitor* monitor) {
  // The plug name is looked up by monitor index, so the loop searches for the index whose monitor
  // is this one.
  GdkDisplay* display = gdk_monitor_get_display(monitor);
  GdkScreen* screen = gdk_display_get_default_screen(display);
  const int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    if (gdk_display_get_monitor(display, i) != monitor) continue;
    // The plug-name call is deprecated; the macros silence its warning for this call only.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk::GCharPtr plug(gdk_screen_get_monitor_plug_name(screen, i));
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (plug) return std::string(plug.get());
  }
  // Reached when no index matched or the plug name was null.
  if (const char* model = gdk_monitor_get_model(monitor)) return std::string(model);
  return std::nullopt;
}

// A case-insensitive suffix test: "Adwaita-Dark" lowercases to "adwaita-dark" and counts as dark.
// A null name counts as light.
bool names_dark_theme(const char* theme_name) {
  if (theme_name == nullptr) return false;
  std::string name(theme_name);
  // Each char goes through unsigned char because tolower accepts only unsigned char values or EOF.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name.ends_with("-dark") || name.ends_with(":dark") || name.ends_with("_dark");
}

}  // namespace

PixelRect inner_rect(GtkWindow* window) {
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  // For an unrealized window no origin is known, so the requested size, scaled, is returned at (0,
  // 0).
  if (gdk_window == nullptr) {
    int width = 0, height = 0;
    gtk_window_get_size(window, &width, &height);
    return PixelRect{0, 0, width * scale, height * scale};
  }
  GdkRectangle r{};
  // The origin is relative to the root window, which places the client area on the whole screen.
  gdk_window_get_origin(gdk_window, &r.x, &r.y);
  r.width = gdk_window_get_width(gdk_window);
  r.height = gdk_window_get_height(gdk_window);
  return scaled(r, scale);
}

PixelRect outer_rect(GtkWindow* window) {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  // Without a GdkWindow there is no frame to measure, so outer equals inner.
  if (gdk_window == nullptr) return inner_rect(window);
  GdkRectangle r{};
  gdk_window_get_frame_extents(gdk_window, &r);
  return scaled(r, gtk_widget_get_scale_factor(GTK_WIDGET(window)));
}

GdkWindowState window_state(GtkWindow* window) {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  return gdk_window == nullptr ? static_cast<GdkWindowState>(0) : gdk_window_get_state(gdk_window);
}

nlohmann::json monitor_json(GdkMonitor* monitor) {
  const int scale = gdk_monitor_get_scale_factor(monitor);
  GdkRectangle geometry{};
  GdkRectangle work{};
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &work);
  // Geometry and work area are both scaled by the monitor's own factor, not by the window's.
  const PixelRect area = scaled(geometry, scale);
  const PixelRect work_area = scaled(work, scale);
  nlohmann::json out;
  const auto name = monitor_name(monitor);
  // A default-constructed json is null, which is how a nameless monitor answers.
  out["name"] = name ? nlohmann::json(*name) : nlohmann::json();
  out["size"] = {{"width", area.width}, {"height", area.height}};
  out["position"] = {{"x", area.x}, {"y", area.y}};
  out["workArea"] = {{"position", {{"x", work_area.x}, {"y", work_area.y}}},
                     {"size", {{"width", work_area.width}, {"height", work_area.height}}}};
  out["scaleFactor"] = static_cast<double>(scale);
  return out;
}

// The first monitor in display order whose half-open rectangle holds the point wins. One at x 0
// with width 1920 covers x 0 up to but not including 1920.
GdkMonitor* monitor_at_physical_point(GdkDisplay* display, double x, double y) {
  const int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle g{};
    gdk_monitor_get_geometry(monitor, &g);
    const PixelRect r = scaled(g, gdk_monitor_get_scale_factor(monitor));
    if (x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height) return monitor;
  }
  return nullptr;
}

const char* window_theme(const gtk::WindowHost& host) {
  // The window's own theme flag wins; the desktop settings are consulted only when it is unset.
  if (host.flags().theme) return *host.flags().theme == Theme::Dark ? "dark" : "light";
  GtkSettings* settings = gtk_widget_get_settings(GTK_WIDGET(host.window()));
  gboolean prefer_dark = FALSE;
  gchar* theme_name = nullptr;
  // The theme name comes back as a new string that the caller frees. GCharPtr takes it, so it is
  // freed on return, after names_dark_theme has read it.
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &theme_name,
               nullptr);
  const gtk::GCharPtr owned(theme_name);
  return prefer_dark || names_dark_theme(theme_name) ? "dark" : "light";
}

}  // namespace vireo::plugins
