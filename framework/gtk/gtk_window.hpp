// One native window whose client area is one web view, with room for a menu bar above it and the
// downloads bar below it: the GTK backend's Window and Webview.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>

#include "app_state.hpp"
#include "core/gobject_ptr.hpp"
#include "core/plugin_host.hpp"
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

class WindowHost;

class GtkWebview final : public Webview {
 public:
  explicit GtkWebview(WindowHost& host) : host_(host) {}
  const WebviewHandle& handle() const override;
  PixelRect bounds() const override;
  bool devtools_enabled() const override;
  void toggle_devtools() override;
  void run_script(const std::string& script) override;
  WebKitWebView* web_view() const;

 private:
  WindowHost& host_;
};

class WindowHost final : public Window {
 public:
  // Creates the window and its web view from `settings` and starts loading its url. Main thread.
  WindowHost(Application::State& app, const WindowSettings& settings);
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;
  ~WindowHost() override;

  GtkWindow* window() const { return GTK_WINDOW(window_.get()); }
  WebKitWebView* web_view() const { return WEBKIT_WEB_VIEW(web_view_.get()); }
  const WebviewHandle& identity() const { return identity_; }

  void set_menu_bar(GtkWidget* bar, GtkAccelGroup* accelerators);

  // Window (gtk_window_properties.cpp)
  const std::string& label() const override { return identity_->window_label; }
  Webview& webview() override { return webview_; }
  int scale_factor() const override;
  PixelRect inner_rect() const override;
  PixelRect outer_rect() const override;
  bool is(WindowQuery query) const override;
  std::string title() const override;
  Theme theme() const override;
  std::optional<Monitor> current_monitor() const override;
  std::optional<Monitor> primary_monitor() const override;
  std::vector<Monitor> monitors() const override;
  std::optional<std::pair<double, double>> cursor_position() const override;
  void set(WindowSetting setting, bool value) override;
  void act(WindowAction action) override;
  void set_title(const std::string& title) override;
  void resize(int width, int height) override;
  void move(int x, int y) override;

 private:
  static void on_destroy(GtkWidget* widget, gpointer self);
  static gboolean on_window_state(GtkWidget* widget, GdkEventWindowState* event, gpointer self);
  static void on_realize(GtkWidget* widget, gpointer self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);

  Application::State& app_;
  WebviewHandle identity_;
  GtkWebview webview_{*this};
  GObjectPtr<GtkWidget> window_;
  GObjectPtr<GtkWidget> web_view_;
  GObjectPtr<GtkWidget> layout_;  // vertical box: the menu bar, if any, the web view, the downloads bar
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
