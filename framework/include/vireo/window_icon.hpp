// The default window icon: the application icon at the system's large-icon size, as RGBA pixels.
#pragma once

#include <optional>

#include "vireo/manifest.hpp"

namespace vireo {

// Reads the application icon at the large-icon size (32 x 32 unless the system says otherwise).
// Any failure yields nothing, silently.
std::optional<RgbaImage> load_default_window_icon();

}  // namespace vireo
