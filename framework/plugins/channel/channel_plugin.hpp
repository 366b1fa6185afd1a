// The channel plug-in "__VIREO_CHANNEL__". Channels carry large answers in pieces; nothing in this
// program opens one, so every "fetch" is answered with an error that names the channel asked for.
#pragma once

#include <memory>

#include "vireo/app.hpp"

namespace vireo::plugins {

std::unique_ptr<Plugin> make_channel_plugin();

}  // namespace vireo::plugins
