// The framework's built-in plug-ins, put together for the builder. Each is made by its own home in
// framework/plugins/<name>/; those with a native half are made by that half (<name>_gtk.cpp).
#pragma once

#include <memory>
#include <vector>

#include "vireo/app.hpp"

namespace vireo {

// "path", "event", "window", "webview", "app", "resources", "image", "menu", then the channel
// plug-in, whose "fetch" command the access test never refuses.
std::vector<std::unique_ptr<Plugin>> make_builtin_plugins();

}  // namespace vireo
