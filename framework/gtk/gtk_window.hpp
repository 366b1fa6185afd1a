// One native window whose client area is one web view, with room for a menu bar above it.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>

#include "app_state.hpp"
#include "gobject_ptr.hpp"
#include "vireo/ipc.hpp"
#include "vireo/window_settings.hpp"

namespace vireo::gtk {

// Window properties that GTK 3 sets but cannot read back: the last value asked for, updated when
// the window manager reports a change of its own (keep-above and keep-below).
struct WindowFlags {
  bool maximizable = true;
  bool minimizable = true;
  bool always_on_top = false;
  bool always_on_bottom = false;
  std::optional<Theme> theme;  // the window's own theme; nothing follows the desktop's
};

class WindowHost {
 public:
  // Creates the window and its web view from `settings` and starts loading its url. Main thread.
  WindowHost(Application::State& app, const WindowSettings& settings);
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;
  ~WindowHost();

  GtkWindow* window() const { return GTK_WINDOW(window_.get()); }
  WebKitWebView* web_view() const { return WEBKIT_WEB_VIEW(web_view_.get()); }
  const WebviewHandle& identity() const { return identity_; }
  const std::string& label() const { return identity_->label; }
  WindowFlags& flags() { return flags_; }
  const WindowFlags& flags() const { return flags_; }

  // Shows `bar` (a GtkMenuBar, taken with a reference of its own) above the web view in place of
  // the current one, with `accelerators` as the window's menu accelerators; nullptr removes both.
  void set_menu_bar(GtkWidget* bar, GtkAccelGroup* accelerators);
  GtkWidget* menu_bar() const { return menu_bar_.get(); }

 private:
  static void on_destroy(GtkWidget* widget, gpointer self);
  static gboolean on_window_state(GtkWidget* widget, GdkEventWindowState* event, gpointer self);
  static void on_realize(GtkWidget* widget, gpointer self);

  Application::State& app_;
  WebviewHandle identity_;
  GObjectPtr<GtkWidget> window_;
  GObjectPtr<GtkWidget> web_view_;
  GObjectPtr<GtkWidget> layout_;  // vertical box: the menu bar, if any, then the web view
  GObjectPtr<GtkWidget> menu_bar_;
  GObjectPtr<GtkAccelGroup> accelerators_;
  WindowFlags flags_;
  SignalConnections signals_;
};

// Tells the window manager which of close, minimize and maximize the window offers, from the
// window's closable state and `flags`. Does nothing before the window is realized.
void apply_window_functions(GtkWindow* window, const WindowFlags& flags);

// The address a window's url loads: external addresses as they are, paths under the app's origin.
std::string resolve_window_url(const WindowUrl& url);

}  // namespace vireo::gtk
