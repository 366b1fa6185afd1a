// Registers the framework's URI schemes on the application's web context: "vireo" (the application's
// own origin, served from the asset source) and "ipc" (the command bridge's transport).
#pragma once

#include "app_state.hpp"

namespace vireo::gtk {

void register_schemes(Application::State& app);

}  // namespace vireo::gtk
