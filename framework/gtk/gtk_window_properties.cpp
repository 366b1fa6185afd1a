// The GTK backend's windows read back and acted on, for the window commands: geometry in physical
// pixels, state, theme, monitors, pointer.
#include <algorithm>
#include <cctype>
#include <string>

#include "core/gobject_ptr.hpp"
#include "gtk_window.hpp"

namespace vireo::gtk {
namespace {

// Every coordinate and size is multiplied: the logical rect (10, 20, 800, 600) at scale 2 gives
// (20, 40, 1600, 1200).
PixelRect scaled(const GdkRectangle& r, int scale) {
  return PixelRect{r.x * scale, r.y * scale, r.width * scale, r.height * scale};
}

// The output name of a monitor ("HDMI-1", "screen" under Xvfb), or its model, or nothing.
std::optional<std::string> monitor_name(GdkMonitor* monitor) {
  // The deprecated GdkScreen call takes a monitor index rather than the GdkMonitor, so the loop
  // searches for this monitor's index first. If there is no plug name, the model is used instead.
  GdkDisplay* display = gdk_monitor_get_display(monitor);
  GdkScreen* screen = gdk_display_get_default_screen(display);
  const int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    if (gdk_display_get_monitor(display, i) != monitor) continue;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GCharPtr plug(gdk_screen_get_monitor_plug_name(screen, i));
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (plug) return std::string(plug.get());
  }
  if (const char* model = gdk_monitor_get_model(monitor)) return std::string(model);
  return std::nullopt;
}

// Lowercases the name, then checks for a dark suffix. So "Adwaita-dark" and "Yaru_Dark" count as
// dark, while "Darkness" does not, and a null name counts as light.
bool names_dark_theme(const char* theme_name) {
  if (theme_name == nullptr) return false;
  std::string name(theme_name);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name.ends_with("-dark") || name.ends_with(":dark") || name.ends_with("_dark");
}

// Before the window has a GdkWindow, only the requested size is known and the origin is 0,0.
// Afterwards the origin is the GdkWindow's position on the root window, which leaves out the
// window manager's frame.
PixelRect inner_rect(GtkWindow* window) {
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  if (gdk_window == nullptr) {
    int width = 0, height = 0;
    gtk_window_get_size(window, &width, &height);
    return PixelRect{0, 0, width * scale, height * scale};
  }
  GdkRectangle r{};
  gdk_window_get_origin(gdk_window, &r.x, &r.y);
  r.width = gdk_window_get_width(gdk_window);
  r.height = gdk_window_get_height(gdk_window);
  return scaled(r, scale);
}

PixelRect outer_rect(GtkWindow* window) {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  // An unrealized window has no frame to measure, so its outer rect equals its inner one.
  if (gdk_window == nullptr) return inner_rect(window);
  GdkRectangle r{};
  gdk_window_get_frame_extents(gdk_window, &r);
  return scaled(r, gtk_widget_get_scale_factor(GTK_WIDGET(window)));
}

// An unrealized window reports none of the state bits.
bool state_has(GtkWindow* window, GdkWindowState bit) {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  return gdk_window != nullptr && (gdk_window_get_state(gdk_window) & bit) != 0;
}

std::optional<Monitor> describe(GdkMonitor* monitor) {
  if (monitor == nullptr) return std::nullopt;
  // The geometry and the work area are scaled by the monitor's own factor, not by any window's.
  const int scale = gdk_monitor_get_scale_factor(monitor);
  GdkRectangle geometry{};
  GdkRectangle work{};
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &work);
  return Monitor{monitor_name(monitor), scaled(geometry, scale), scaled(work, scale), scale};
}

GdkDisplay* display_of(GtkWindow* window) {
  return gtk_widget_get_display(GTK_WIDGET(window));
}

void toggle_maximized(GtkWindow* window) {
  if (gtk_window_is_maximized(window)) {
    gtk_window_unmaximize(window);
  } else {
    gtk_window_maximize(window);
  }
}

// Centers within the work area of the window's monitor, or of the primary monitor before realize,
// so panels are left clear. Integer halves round toward zero: a work area 1920 wide at x 0 and a
// window 801 wide give x = 559. Does nothing if no monitor is found.
void center(GtkWindow* window) {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  GdkDisplay* display = display_of(window);
  GdkMonitor* monitor = gdk_window != nullptr ? gdk_display_get_monitor_at_window(display, gdk_window)
                                              : gdk_display_get_primary_monitor(display);
  if (monitor == nullptr) return;
  GdkRectangle work{};
  gdk_monitor_get_workarea(monitor, &work);
  int width = 0, height = 0;
  gtk_window_get_size(window, &width, &height);
  gtk_window_move(window, work.x + (work.width - width) / 2, work.y + (work.height - height) / 2);
}

}  // namespace

int WindowHost::scale_factor() const {
  return gtk_widget_get_scale_factor(GTK_WIDGET(window()));
}

PixelRect WindowHost::inner_rect() const {
  return gtk::inner_rect(window());
}

PixelRect WindowHost::outer_rect() const {
  return gtk::outer_rect(window());
}

// Maximizable, minimizable and always-on-top come from flags_, since GTK 3 cannot read them back.
// The other answers are read from the window on each call.
bool WindowHost::is(WindowQuery query) const {
  GtkWindow* w = window();
  switch (query) {
    case WindowQuery::Fullscreen:
      return state_has(w, GDK_WINDOW_STATE_FULLSCREEN);
    case WindowQuery::Minimized:
      return state_has(w, GDK_WINDOW_STATE_ICONIFIED);
    case WindowQuery::Maximized:
      return gtk_window_is_maximized(w) != FALSE;
    case WindowQuery::Focused:
      return gtk_window_is_active(w) != FALSE;
    case WindowQuery::Decorated:
      return gtk_window_get_decorated(w) != FALSE;
    case WindowQuery::Resizable:
      return gtk_window_get_resizable(w) != FALSE;
    case WindowQuery::Maximizable:
      return flags_.maximizable;
    case WindowQuery::Minimizable:
      return flags_.minimizable;
    case WindowQuery::Closable:
      return gtk_window_get_deletable(w) != FALSE;
    case WindowQuery::Visible:
      return gtk_widget_get_visible(GTK_WIDGET(w)) != FALSE;
    case WindowQuery::Enabled:
      return gtk_widget_get_sensitive(GTK_WIDGET(w)) != FALSE;
    case WindowQuery::AlwaysOnTop:
      return flags_.always_on_top;
  }
  // Reached only for a value outside the enum.
  return false;
}

std::string WindowHost::title() const {
  const char* text = gtk_window_get_title(window());
  return text == nullptr ? "" : text;
}

// A theme set on the window wins. Otherwise the result is dark if the app prefers dark or the
// desktop theme name ends in a dark suffix.
Theme WindowHost::theme() const {
  if (flags_.theme) return *flags_.theme;
  GtkSettings* settings = gtk_widget_get_settings(GTK_WIDGET(window()));
  gboolean prefer_dark = FALSE;
  gchar* theme_name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &theme_name,
               nullptr);
  // Takes ownership of the string that g_object_get copied out, so it is freed on return.
  const GCharPtr owned(theme_name);
  return prefer_dark || names_dark_theme(theme_name) ? Theme::Dark : Theme::Light;
}

std::optional<Monitor> WindowHost::current_monitor() const {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window()));
  // There is no current monitor before the window is realized.
  if (gdk_window == nullptr) return std::nullopt;
  return describe(gdk_display_get_monitor_at_window(display_of(window()), gdk_window));
}

std::optional<Monitor> WindowHost::primary_monitor() const {
  return describe(gdk_display_get_primary_monitor(display_of(window())));
}

std::vector<Monitor> WindowHost::monitors() const {
  GdkDisplay* display = display_of(window());
  std::vector<Monitor> list;
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    // Monitors that describe cannot fill in are left out of the list.
    if (auto monitor = describe(gdk_display_get_monitor(display, i))) list.push_back(std::move(*monitor));
  }
  return list;
}

std::optional<std::pair<double, double>> WindowHost::cursor_position() const {
  GdkSeat* seat = gdk_display_get_default_seat(display_of(window()));
  GdkDevice* pointer = seat == nullptr ? nullptr : gdk_seat_get_pointer(seat);
  if (pointer == nullptr) return std::nullopt;
  double x = 0, y = 0;
  // The null screen argument asks only for coordinates. They are scaled by this window's factor,
  // not by the factor of the monitor the pointer is on.
  gdk_device_get_position_double(pointer, nullptr, &x, &y);
  const double scale = scale_factor();
  return std::pair{x * scale, y * scale};
}

// Settings kept in flags_ are updated before the change goes to GTK. Closable, maximizable and
// minimizable re-send all three functions through apply_window_functions, which does nothing until
// the window is realized and runs again on realize.
void WindowHost::set(WindowSetting setting, bool v) {
  GtkWindow* w = window();
  switch (setting) {
    case WindowSetting::Resizable:
      return gtk_window_set_resizable(w, v);
    case WindowSetting::Decorations:
      return gtk_window_set_decorated(w, v);
    case WindowSetting::Closable:
      gtk_window_set_deletable(w, v);
      return apply_window_functions(w, flags_);
    case WindowSetting::Maximizable:
      flags_.maximizable = v;
      return apply_window_functions(w, flags_);
    case WindowSetting::Minimizable:
      flags_.minimizable = v;
      return apply_window_functions(w, flags_);
    case WindowSetting::AlwaysOnTop:
      flags_.always_on_top = v;
      return gtk_window_set_keep_above(w, v);
    case WindowSetting::AlwaysOnBottom:
      flags_.always_on_bottom = v;
      return gtk_window_set_keep_below(w, v);
    case WindowSetting::Fullscreen:
      return v ? gtk_window_fullscreen(w) : gtk_window_unfullscreen(w);
    case WindowSetting::Enabled:
      return gtk_widget_set_sensitive(GTK_WIDGET(w), v);
    case WindowSetting::Focusable:
      return gtk_window_set_accept_focus(w, v);
    case WindowSetting::SkipTaskbar:
      gtk_window_set_skip_taskbar_hint(w, v);
      return gtk_window_set_skip_pager_hint(w, v);
    case WindowSetting::VisibleOnAllWorkspaces:
      return v ? gtk_window_stick(w) : gtk_window_unstick(w);
  }
}

// Close asks the window to close as its close button would, by emitting delete-event; Destroy
// tears the window down directly, which fires on_destroy.
void WindowHost::act(WindowAction action) {
  GtkWindow* w = window();
  switch (action) {
    case WindowAction::Show:
      return gtk_widget_show(GTK_WIDGET(w));
    case WindowAction::Hide:
      return gtk_widget_hide(GTK_WIDGET(w));
    case WindowAction::Center:
      return center(w);
    case WindowAction::Maximize:
      return gtk_window_maximize(w);
    case WindowAction::Unmaximize:
      return gtk_window_unmaximize(w);
    case WindowAction::Minimize:
      return gtk_window_iconify(w);
    case WindowAction::Unminimize:
      return gtk_window_deiconify(w);
    case WindowAction::ToggleMaximize:
      return toggle_maximized(w);
    case WindowAction::Focus:
      return gtk_window_present(w);
    case WindowAction::RequestUserAttention:
      return gtk_window_set_urgency_hint(w, TRUE);
    case WindowAction::Close:
      return gtk_window_close(w);
    case WindowAction::Destroy:
      return gtk_widget_destroy(GTK_WIDGET(w));
  }
}

void WindowHost::set_title(const std::string& text) {
  gtk_window_set_title(window(), text.c_str());
}

// Sizes are passed to GTK unchanged, so they are logical pixels, unlike the physical pixels that
// inner_rect and outer_rect report.
void WindowHost::resize(int width, int height) {
  gtk_window_resize(window(), width, height);
}

// Coordinates are logical pixels, passed to GTK unchanged.
void WindowHost::move(int x, int y) {
  gtk_window_move(window(), x, y);
}

}  // namespace vireo::gtk
