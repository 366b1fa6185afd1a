/*
 * Checks image sizes against kMaxImagePixels and builds RgbaImage values from packed RGBA bytes,
 * refusing any size or byte count that does not fit.
 */
#include "plugins/image/image_resource.hpp"

namespace vireo {

std::optional<std::string> image_size_problem(std::uint64_t width, std::uint64_t height) {
  if (width == 0 || height == 0) return "an image must be at least 1 pixel wide and high";
  // Each side is checked alone first. When the product is reached, both sides are at most 2^26, so
  // the product is at most 2^52 and cannot overflow 64 bits.
  if (width > kMaxImagePixels || height > kMaxImagePixels || width * height > kMaxImagePixels) {
    return "a " + std::to_string(width) + " x " + std::to_string(height) + " image is larger than " +
           std::to_string(kMaxImagePixels) + " pixels";
  }
  return std::nullopt;
}

Result<RgbaImage> make_rgba_image(std::vector<std::uint8_t> pixels, std::uint32_t width,
                                  std::uint32_t height) {
  if (auto problem = image_size_problem(width, height)) return Error{"Image", *problem};
  // Widened before multiplying, so even 2^32 − 1 per side cannot wrap. Example: 2 × 1 × 4 = 8
  // bytes.
  const std::uint64_t expected = std::uint64_t{width} * height * 4;
  if (pixels.size() != expected) {
    return Error{"Image", "a " + std::to_string(width) + " x " + std::to_string(height) + " image takes " +
                              std::to_string(expected) + " bytes of RGBA, not " +
                              std::to_string(pixels.size())};
  }
  return RgbaImage{std::move(pixels), width, height};
}

}  // namespace vireo
