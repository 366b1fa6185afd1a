// The application icon images compiled into the Linux build, and the steps that make the default
// window icon from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "vireo/manifest.hpp"

namespace vireo::gtk {

struct IconImage {
  std::uint32_t side = 0;             // width and height in pixels
  std::span<const std::uint8_t> png;  // the PNG file
};

// The images of the application icon group, smallest first; generated at build time from icons/*.png.
std::span<const IconImage> application_icon_images();

// The side of a large (window) icon. GTK 3 has no setting for it any more (gtk-icon-sizes is
// ignored), so the usual 32 x 32.
inline constexpr std::uint32_t kLargeIconSide = 32;

// The index of the image that fits `side` best: the smallest that is at least that large, or else
// the largest. `images` must not be empty.
std::size_t best_icon_image(std::span<const IconImage> images, std::uint32_t side);

// Decodes a PNG file and scales it to side x side: 4 bytes a pixel (red, green, blue and alpha,
// not premultiplied), rows from the top. Nothing if the bytes are not a PNG image that decodes.
std::optional<RgbaImage> decode_icon_image(std::span<const std::uint8_t> png, std::uint32_t side);

// The image that fits `side` best, decoded and scaled to side x side; nothing on any failure.
std::optional<RgbaImage> icon_from_images(std::span<const IconImage> images, std::uint32_t side);

}  // namespace vireo::gtk
