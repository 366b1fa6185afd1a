// The "path" plug-in (see path_plugin.cpp for its commands).
#pragma once

#include <memory>

#include "vireo/app.hpp"

namespace vireo::plugins {

std::unique_ptr<Plugin> make_path_plugin();

}  // namespace vireo::plugins
