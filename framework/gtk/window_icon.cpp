// The default window icon on Linux: the application icon group's images are compiled in; the one
// that fits the large-icon size best is decoded and scaled with GdkPixbuf.
#include "vireo/window_icon.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

#include "core/gobject_ptr.hpp"
#include "icon_images.hpp"

namespace vireo::gtk {
namespace {

// Larger than any icon a desktop asks for; keeps the pixel arithmetic far from overflow.
constexpr std::uint32_t kMaxIconSide = 4096;

// True if `png` is a PNG signature followed by whole chunks up to and including the closing IEND
// chunk. GdkPixbuf's loader takes a cut-off file as a whole one and gives its missing rows blank.
bool complete_png(std::span<const std::uint8_t> png) {
  static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (png.size() < sizeof kSignature ||
      !std::equal(std::begin(kSignature), std::end(kSignature), png.begin())) {
    return false;
  }
  std::size_t at = sizeof kSignature;
  // Each chunk: 4 bytes of data length (big-endian), 4 of type, the data, 4 of CRC.
  while (png.size() - at >= 12) {
    const std::size_t length = std::size_t{png[at]} << 24 | std::size_t{png[at + 1]} << 16 |
                               std::size_t{png[at + 2]} << 8 | std::size_t{png[at + 3]};
    if (length > png.size() - at - 12) return false;
    const bool end = std::memcmp(png.data() + at + 4, "IEND", 4) == 0;
    at += 12 + length;
    if (end) return at == png.size();
  }
  return false;
}

GObjectPtr<GdkPixbuf> decode_png(std::span<const std::uint8_t> png) {
  if (!complete_png(png)) return {};
  GError* error = nullptr;
  auto loader = GObjectPtr<GdkPixbufLoader>::adopt(gdk_pixbuf_loader_new_with_type("png", &error));
  GErrorPtr load_error(error);
  if (!loader) return {};
  error = nullptr;
  const bool written = gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), &error);
  GErrorPtr write_error(error);
  error = nullptr;
  // A loader is always closed, also after a failed write.
  const bool closed = gdk_pixbuf_loader_close(loader.get(), written ? &error : nullptr);
  GErrorPtr close_error(error);
  if (!written || !closed) return {};
  return GObjectPtr<GdkPixbuf>::retain(gdk_pixbuf_loader_get_pixbuf(loader.get()));  // the loader's own
}

}  // namespace

std::size_t best_icon_image(std::span<const IconImage> images, std::uint32_t side) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < images.size(); ++i) {
    const std::uint32_t current = images[best].side;
    const std::uint32_t candidate = images[i].side;
    const bool fits = candidate >= side;
    // A large enough image beats a smaller one, and among those the smaller is better; among
    // images that are all too small, the larger is better.
    if (current < side ? candidate > current : fits && candidate < current) best = i;
  }
  return best;
}

std::optional<RgbaImage> decode_icon_image(std::span<const std::uint8_t> png, std::uint32_t side) {
  if (png.empty() || side == 0 || side > kMaxIconSide) return std::nullopt;
  GObjectPtr<GdkPixbuf> pixbuf = decode_png(png);
  if (!pixbuf || gdk_pixbuf_get_colorspace(pixbuf.get()) != GDK_COLORSPACE_RGB ||
      gdk_pixbuf_get_bits_per_sample(pixbuf.get()) != 8) {
    return std::nullopt;
  }
  const int target = static_cast<int>(side);
  if (gdk_pixbuf_get_width(pixbuf.get()) != target || gdk_pixbuf_get_height(pixbuf.get()) != target) {
    pixbuf = GObjectPtr<GdkPixbuf>::adopt(
        gdk_pixbuf_scale_simple(pixbuf.get(), target, target, GDK_INTERP_BILINEAR));
    if (!pixbuf) return std::nullopt;
  }
  if (!gdk_pixbuf_get_has_alpha(pixbuf.get())) {
    pixbuf = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_add_alpha(pixbuf.get(), FALSE, 0, 0, 0));
    if (!pixbuf) return std::nullopt;
  }
  if (gdk_pixbuf_get_n_channels(pixbuf.get()) != 4) return std::nullopt;

  // GdkPixbuf keeps RGBA rows, not premultiplied, each rowstride bytes apart.
  const std::size_t row_bytes = std::size_t{side} * 4;
  const auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf.get()));
  const guint8* source = gdk_pixbuf_read_pixels(pixbuf.get());
  RgbaImage image{std::vector<std::uint8_t>(row_bytes * side), side, side};
  for (std::size_t row = 0; row < side; ++row) {
    std::memcpy(image.pixels.data() + row * row_bytes, source + row * stride, row_bytes);
  }
  return image;
}

std::optional<RgbaImage> icon_from_images(std::span<const IconImage> images, std::uint32_t side) {
  if (images.empty()) return std::nullopt;
  return decode_icon_image(images[best_icon_image(images, side)].png, side);
}

}  // namespace vireo::gtk

namespace vireo {

std::optional<RgbaImage> load_default_window_icon() {
  return gtk::icon_from_images(gtk::application_icon_images(), gtk::kLargeIconSide);
}

}  // namespace vireo
