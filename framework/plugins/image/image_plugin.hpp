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

// The backend's half of the image plug-in: image files decoded into RGBA. Errors are of kind
// "Image"; the text says what is wrong. Images larger than kMaxImagePixels are refused as soon as
// their header is read. Main thread only.
class ImageBackend {
 public:
  virtual ~ImageBackend() = default;
  // An image file's bytes, decoded.
  virtual Result<RgbaImage> decode_bytes(std::span<const std::uint8_t> bytes) const = 0;
  // The image file at `path` (not empty, no NUL), read and decoded.
  virtual Result<RgbaImage> decode_file(const std::string& path) const = 0;
};

// The plug-in decoding image files with `backend`.
std::unique_ptr<Plugin> make_image_plugin(std::unique_ptr<ImageBackend> backend);
// The backend's half: GdkPixbuf's loaders (image_decode_gtk.cpp).
std::unique_ptr<ImageBackend> make_image_backend();

}  // namespace vireo::plugins
