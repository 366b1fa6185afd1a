// The "window" plug-in (see window_plugin.cpp for its commands).
#pragma once

#include <memory>

#include "vireo/app.hpp"

namespace vireo::plugins {

std::unique_ptr<Plugin> make_window_plugin();

}  // namespace vireo::plugins
