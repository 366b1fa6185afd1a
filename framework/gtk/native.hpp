// The GTK objects behind the backend's windows and web views, for the GTK halves of plug-ins
// (plugins/<name>/<name>_gtk.cpp). Main thread only.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "core/plugin_host.hpp"

namespace vireo::gtk {

GtkWindow* native_window(Window& window);
WebKitWebView* native_web_view(Webview& view);

// Shows `bar` (a GtkMenuBar, taken with a reference of its own) above the window's web view in place
// of the current one, with `accelerators` as the window's menu accelerators; nullptr removes both.
void set_menu_bar(Window& window, GtkWidget* bar, GtkAccelGroup* accelerators);

}  // namespace vireo::gtk
