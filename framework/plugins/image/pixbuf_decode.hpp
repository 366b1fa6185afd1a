// Decoding image files (PNG, JPEG, GIF, BMP, ICO, ... whatever GdkPixbuf's loaders read) into RGBA.
// Images larger than kMaxImagePixels are refused as soon as their header is read.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "vireo/manifest.hpp"
#include "vireo/result.hpp"

namespace vireo::plugins {

// Error kind "Image"; the text says what is wrong.
Result<RgbaImage> decode_image_bytes(std::span<const std::uint8_t> bytes);
Result<RgbaImage> decode_image_file(const std::string& path);

}  // namespace vireo::plugins
