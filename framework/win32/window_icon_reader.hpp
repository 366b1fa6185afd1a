// The steps of the Windows default window icon: the application icon group 32512 read out of the
// executable's resources at the system's large-icon size and turned into RGBA pixels. The public
// entry is vireo::load_default_window_icon (vireo/window_icon.hpp), which discards any failure;
// these keep the failure so that each step can be tested on its own.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "vireo/manifest.hpp"
#include "win32_failure.hpp"
#include "win32_handle.hpp"

namespace vireo::win32 {

// The resource identifier of the application icon group.
inline constexpr WORD kApplicationIconGroup = 32512;

struct IconSize {
  int width = 0;
  int height = 0;
};

// The size to read the icon at from the large-icon metrics; a metric below 1 becomes 32.
IconSize large_icon_size(int metric_width, int metric_height);

// Reads `bitmap` as width x height top-down pixels of 4 bytes in the system's order (blue, green,
// red, fourth byte). Fails when the size does not fit in memory or fewer rows than `height` come back.
Win32Result<std::vector<std::uint8_t>> read_icon_pixels(HBITMAP bitmap, std::int32_t width,
                                                        std::int32_t height);

// Turns `icon` into width x height RGBA pixels; the icon is destroyed on every path. Takes alpha
// from the mask when the colour bitmap has none.
Win32Result<RgbaImage> icon_to_rgba(UniqueIcon icon, int width, int height);

// Loads the icon group `group` of `module` at width x height and turns it into RGBA pixels.
Win32Result<RgbaImage> load_icon_resource(HMODULE module, WORD group, int width, int height);

// The application icon group of the executable at the system's large-icon size.
Win32Result<RgbaImage> read_default_window_icon();

}  // namespace vireo::win32
