// The "opener" plug-in: opens addresses and files with the desktop's default handler, within the
// scope the access table grants it.
#pragma once

#include <memory>

#include "vireo/app.hpp"

namespace vireo::opener {

// The plug-in with its default settings.
std::unique_ptr<Plugin> create_plugin();

}  // namespace vireo::opener
