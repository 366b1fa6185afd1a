// The "image" plug-in: images held as resources (plugins/image/image_resource.hpp), made from RGBA pixels or
// decoded from an image file's bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "vireo/app.hpp"
#include "vireo/manifest.hpp"
#include "vireo/result.hpp"

namespace vireo::plugins {

// The backend's image file decoding into RGBA. Errors are of kind "Image"; the text says what is
// wrong. Images larger than kMaxImagePixels are refused as soon as their header is read.
struct ImageDecoder {
  Result<RgbaImage> (*bytes)(std::span<const std::uint8_t> bytes) = nullptr;
  Result<RgbaImage> (*file)(const std::string& path) = nullptr;
};

// The plug-in with `decoder` for image files.
std::unique_ptr<Plugin> make_image_plugin(ImageDecoder decoder);
// The plug-in with the backend's decoder (image_decode_gtk.cpp).
std::unique_ptr<Plugin> make_image_plugin();

}  // namespace vireo::plugins
