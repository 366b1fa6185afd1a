// The framework's built-in plug-ins, in the order the build adds them.
#pragma once

#include <memory>
#include <vector>

#include "vireo/app.hpp"

namespace vireo::plugins {

// "path", "event", "window", "webview", "app", "resources", "image", "menu".
std::vector<std::unique_ptr<Plugin>> make_builtin_plugins();

// Each built-in plug-in, defined in framework/plugins/<name>/.
std::unique_ptr<Plugin> make_path_plugin();
std::unique_ptr<Plugin> make_event_plugin();
std::unique_ptr<Plugin> make_window_plugin();
std::unique_ptr<Plugin> make_webview_plugin();
std::unique_ptr<Plugin> make_app_plugin();
std::unique_ptr<Plugin> make_resources_plugin();
std::unique_ptr<Plugin> make_image_plugin();
std::unique_ptr<Plugin> make_menu_plugin();

// The channel plug-in, whose "fetch" command the access test never refuses.
std::unique_ptr<Plugin> make_channel_plugin();

}  // namespace vireo::plugins
