// One native window whose whole client area is one web view.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "app_state.hpp"
#include "gobject_ptr.hpp"
#include "vireo/ipc.hpp"
#include "vireo/window_settings.hpp"

namespace vireo::gtk {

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

 private:
  static void on_destroy(GtkWidget* widget, gpointer self);

  Application::State& app_;
  WebviewHandle identity_;
  GObjectPtr<GtkWidget> window_;
  GObjectPtr<GtkWidget> web_view_;
  SignalConnections signals_;
};

// The address a window's url loads: external addresses as they are, paths under the app's origin.
std::string resolve_window_url(const WindowUrl& url);

}  // namespace vireo::gtk
