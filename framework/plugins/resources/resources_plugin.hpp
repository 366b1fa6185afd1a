// The "resources" plug-in (see resources_plugin.cpp for its commands).
#pragma once

#include <memory>

#include "vireo/app.hpp"

namespace vireo::plugins {

std::unique_ptr<Plugin> make_resources_plugin();

}  // namespace vireo::plugins
