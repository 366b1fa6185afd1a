// What the GTK plug-ins share about windows: the window or web view a call names, and the physical
// pixels they answer in.
#pragma once

#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "builtin/plugin_request.hpp"
#include "gtk_window.hpp"

namespace vireo::plugins {

// The window whose label is `label`, or nothing.
gtk::WindowHost* find_window(Application::State& app, std::string_view label);
// The window of the argument `key`, or the caller's own window when the argument is absent or
// null. The error reads "window \"<label>\" not found".
Result<gtk::WindowHost*, CommandError> target_window(const PluginRequest& request,
                                                     std::string_view key = "label");
// The host of the web view with this id, or nothing.
gtk::WindowHost* find_webview_host(Application::State& app, std::uint64_t webview_id);
// The web view with this id, or nothing.
WebKitWebView* find_web_view(Application::State& app, std::uint64_t webview_id);

// The widget's scale factor: physical pixels per logical pixel.
int scale_factor_of(GtkWidget* widget);
nlohmann::json physical_position(int x, int y);
nlohmann::json physical_size(int width, int height);

}  // namespace vireo::plugins
