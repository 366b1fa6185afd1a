// The "webview" plug-in (see webview_plugin.cpp for its commands).
#pragma once

#include <memory>

#include "vireo/app.hpp"

namespace vireo::plugins {

std::unique_ptr<Plugin> make_webview_plugin();

}  // namespace vireo::plugins
