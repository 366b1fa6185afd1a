// The "app" plug-in (see app_plugin.cpp for its commands).
#pragma once

#include <memory>

#include "vireo/app.hpp"

namespace vireo::plugins {

std::unique_ptr<Plugin> make_app_plugin();

}  // namespace vireo::plugins
