// The framework's built-in plug-ins, in the order the build adds them.
#pragma once

#include <memory>
#include <vector>

#include "vireo/app.hpp"

namespace vireo::plugins {

// "path", "event", "window", "webview", "app", "resources", "image", "menu".
std::vector<std::unique_ptr<Plugin>> make_builtin_plugins();

// The channel plug-in, whose "fetch" command the access test never refuses.
std::unique_ptr<Plugin> make_channel_plugin();

}  // namespace vireo::plugins
