// Images that pages hold by resource id (the image plug-in makes them; other plug-ins, such as
// menus, may take one by its id). Pixels are RGBA, not premultiplied, rows packed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/resource_table.hpp"
#include "vireo/manifest.hpp"
#include "vireo/result.hpp"

namespace vireo {

// Largest image accepted, in pixels (256 MiB of RGBA): bigger ones are refused before their pixels
// are allocated, so a page cannot make the program run out of memory with a small file.
inline constexpr std::uint64_t kMaxImagePixels = std::uint64_t{1} << 26;

// An error text when a width × height image may not be made: a side of 0, or more than
// kMaxImagePixels pixels; nothing when it may.
std::optional<std::string> image_size_problem(std::uint64_t width, std::uint64_t height);

// An image from RGBA pixels; the error text names the problem (size, or a byte count that is not
// width × height × 4). Error kind "Image".
Result<RgbaImage> make_rgba_image(std::vector<std::uint8_t> pixels, std::uint32_t width,
                                  std::uint32_t height);

class ImageResource final : public Resource {
 public:
  explicit ImageResource(RgbaImage image) : image_(std::move(image)) {}
  std::string_view kind() const override { return "image"; }
  const RgbaImage& image() const { return image_; }

 private:
  RgbaImage image_;
};

}  // namespace vireo
