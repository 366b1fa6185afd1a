// The window or web view a command names: the argument under `key`, or the caller's own when the
// argument is absent or null. Shared by the window, webview and menu plug-ins.
#pragma once

#include <string_view>

#include "plugins/plugin_request.hpp"

namespace vireo::plugins {

// The error reads "window \"<label>\" not found".
Result<Window*, CommandError> target_window(const PluginRequest& request, std::string_view key = "label");
// The error reads "webview \"<label>\" not found".
Result<Webview*, CommandError> target_webview(const PluginRequest& request, std::string_view key = "label");

nlohmann::json physical_position(int x, int y);
nlohmann::json physical_size(int width, int height);

}  // namespace vireo::plugins
