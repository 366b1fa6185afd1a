/*
 * Checks the window icon code against the PNG files in the icons folder. The images compiled into
 * the program must equal those files byte for byte, and best_icon_image picks which image serves a
 * requested side. decode_icon_image and icon_from_images turn that image into an RGBA image of
 * exactly that side. Expected pixels come from decoding the same files with GdkPixbuf directly,
 * giving an independent comparison. Broken or missing input must yield no icon at all.
 */
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "icon_images.hpp"
#include "vireo/window_icon.hpp"

namespace vireo::gtk {
namespace {

// The sides in the order application_icon_images returns them. The compiled-in test compares index
// by index, so this list must keep that order.
constexpr std::uint32_t kStoredSides[] = {16, 24, 32, 48, 64, 256};

// For example, side 32 gives <icons dir>/32x32.png.
std::string icon_file(std::uint32_t side) {
  return std::string(VELMORA_ICONS_DIR) + "/" + std::to_string(side) + "x" + std::to_string(side) + ".png";
}

// An unreadable path yields an empty vector, because the two iterators meet at once.
std::vector<std::uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A PNG file decoded by GdkPixbuf on its own, as RGBA rows without padding.
std::vector<std::uint8_t> decoded_file(const std::string& path) {
  GError* error = nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &error);
  // On failure the GdkPixbuf message goes into the test output. The error is then freed and an
  // empty vector returned, so the caller sees a mismatch instead of a crash.
  EXPECT_NE(pixbuf, nullptr) << (error != nullptr ? error->message : "");
  if (pixbuf == nullptr) {
    g_error_free(error);
    return {};
  }
  const auto width = static_cast<std::size_t>(gdk_pixbuf_get_width(pixbuf));
  const auto height = static_cast<std::size_t>(gdk_pixbuf_get_height(pixbuf));
  const auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf));
  // The copy below assumes four bytes per pixel. A file without alpha would report three channels,
  // and this check flags it.
  EXPECT_EQ(gdk_pixbuf_get_n_channels(pixbuf), 4);
  std::vector<std::uint8_t> pixels(width * height * 4);
  for (std::size_t row = 0; row < height; ++row) {
    // Pixbuf rows may be padded up to rowstride bytes. Copying width*4 bytes from each row start
    // drops that padding, so a 32-pixel row copies 128 bytes.
    std::memcpy(pixels.data() + row * width * 4, gdk_pixbuf_read_pixels(pixbuf) + row * stride, width * 4);
  }
  g_object_unref(pixbuf);
  return pixels;
}

// Pixels run row by row at four bytes each, with alpha last. So (x, y) sits at (y*width + x)*4 +
// 3: (0, 0) is byte 3, and in a 32-wide image (31, 31) is byte 4095.
std::uint8_t alpha_at(const RgbaImage& image, std::uint32_t x, std::uint32_t y) {
  return image.pixels[(std::size_t{y} * image.width + x) * 4 + 3];
}

TEST(WindowIcon, DefaultIconIsTheStored32PixelImageAsRgba) {
  const auto icon = load_default_window_icon();
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->width, 32u);
  EXPECT_EQ(icon->height, 32u);
  // 32 × 32 pixels × 4 bytes = 4096.
  ASSERT_EQ(icon->pixels.size(), 4096u);
  // Unscaled, not premultiplied, rows from the top: byte for byte what the file decodes to.
  EXPECT_EQ(icon->pixels, decoded_file(icon_file(32)));
}

TEST(WindowIcon, CompiledInImagesAreTheIconGroupFiles) {
  const auto images = application_icon_images();
  ASSERT_EQ(images.size(), std::size(kStoredSides));
  for (std::size_t i = 0; i < images.size(); ++i) {
    EXPECT_EQ(images[i].side, kStoredSides[i]);
    const std::vector<std::uint8_t> file = read_file(icon_file(kStoredSides[i]));
    // std::equal given both ranges also fails when the lengths differ.
    EXPECT_TRUE(std::equal(images[i].png.begin(), images[i].png.end(), file.begin(), file.end()))
        << "image " << kStoredSides[i];
  }
}

// For example, 17 lies between 16 and 24, so it takes 24. 1000 exceeds every side, so it falls
// back to the largest, 256.
TEST(WindowIcon, PicksTheSmallestImageAtLeastAsLargeElseTheLargest) {
  const struct {
    std::uint32_t side, picked;
  } cases[] = {{1, 16},  {16, 16}, {17, 24},  {20, 24},   {32, 32},
               {33, 48}, {64, 64}, {65, 256}, {256, 256}, {1000, 256}};
  const auto images = application_icon_images();
  for (const auto& c : cases) {
    EXPECT_EQ(images[best_icon_image(images, c.side)].side, c.picked) << "for " << c.side;
  }
  // The order of the list does not matter.
  const IconImage shuffled[] = {{64, {}}, {16, {}}, {256, {}}, {32, {}}};
  // In the unsorted list, 20 picks 32: 16 is too small, and 32 is the smallest side at or above
  // 20.
  EXPECT_EQ(shuffled[best_icon_image(shuffled, 20)].side, 32u);
  EXPECT_EQ(shuffled[best_icon_image(shuffled, 300)].side, 256u);
}

// Sides 20, 40, 100 and 300 are not stored, so the picked image must be scaled. The alpha probes
// then check the shape at every size.
TEST(WindowIcon, ImageHasExactlyTheRequestedSizeWhicheverImageWasPicked) {
  for (const std::uint32_t side : {16u, 20u, 32u, 40u, 100u, 256u, 300u}) {
    const auto icon = icon_from_images(application_icon_images(), side);
    ASSERT_TRUE(icon.has_value()) << side;
    EXPECT_EQ(icon->width, side);
    EXPECT_EQ(icon->height, side);
    EXPECT_EQ(icon->pixels.size(), std::size_t{side} * side * 4) << side;
    // The mark sits on a rounded square: transparent corners, an opaque centre, at every size.
    EXPECT_EQ(alpha_at(*icon, 0, 0), 0) << side;
    EXPECT_EQ(alpha_at(*icon, side - 1, side - 1), 0) << side;
    // For side 20 the centre probe is (10, 10) and the far corner is (19, 19).
    EXPECT_EQ(alpha_at(*icon, side / 2, side / 2), 255) << side;
  }
}

TEST(WindowIcon, BrokenImageGivesNoIcon) {
  const std::vector<std::uint8_t> good = read_file(icon_file(32));
  ASSERT_GT(good.size(), 100u);
  std::vector<std::uint8_t> corrupt = good;
  // XOR with a nonzero byte changes each of these 30 bytes but keeps the length, so only a content
  // check can reject the result.
  for (std::size_t i = 60; i < 90; ++i) corrupt[i] ^= 0x5A;  // inside the image data
  const std::string text = "not a PNG file";
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"text", {text.begin(), text.end()}},
      {"signature only", {good.begin(), good.begin() + 8}},
      {"cut in half", {good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)}},
      {"corrupt data", corrupt},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(decode_icon_image(c.bytes, 32).has_value()) << c.name;
    // The list also holds a good 16 image, but 32 is the best fit for side 32. A broken best fit
    // must give no icon rather than fall back to another image.
    const IconImage images[] = {{16, good}, {32, c.bytes}};
    EXPECT_FALSE(icon_from_images(images, 32).has_value()) << c.name << ": the best fit is broken";
  }
  EXPECT_FALSE(icon_from_images({}, 32).has_value()) << "no images";
  // A requested side of 0 is refused even for a valid file.
  EXPECT_FALSE(decode_icon_image(good, 0).has_value()) << "size 0";
}

}  // namespace
}  // namespace vireo::gtk
