// The web view of a window: the framework's page scripts injected at document start, and the
// window settings that WebKitGTK has a counterpart for.
#pragma once

#include <gtk/gtk.h>

#include "app_state.hpp"
#include "vireo/window_settings.hpp"

namespace vireo::gtk {

// Returns a new (floating) WebKitWebView widget on the application's web context.
GtkWidget* create_web_view(Application::State& app, const WindowSettings& settings);

}  // namespace vireo::gtk
