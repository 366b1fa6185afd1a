// The image plug-in's GTK half: image files decoded with GdkPixbuf's loaders (PNG, JPEG, GIF, BMP,
// ICO, ...) into RGBA.
#include "plugins/image/image_plugin.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>

#include <functional>
#include <optional>

#include "core/gobject_ptr.hpp"
#include "plugins/image/image_resource.hpp"

namespace vireo::plugins {
namespace {

// Bytes are fed to the loader in chunks, so that an oversized image is stopped after its header.
constexpr std::size_t kChunkBytes = 64 * 1024;

// The size-prepared handler fills this when it refuses the announced size; decode stops feeding
// once it holds a text.
struct SizeCheck {
  std::optional<std::string> problem;
};

// Negative sizes count as 0. When image_size_problem returns a text, it is stored and the loader
// is asked for 0 × 0.
void on_size_prepared(GdkPixbufLoader* loader, gint width, gint height, gpointer data) {
  auto* check = static_cast<SizeCheck*>(data);
  check->problem = image_size_problem(width < 0 ? 0u : static_cast<std::uint64_t>(width),
                                      height < 0 ? 0u : static_cast<std::uint64_t>(height));
  // Loaders allocate the pixels right after this signal. A requested size of 0 × 0 makes them stop
  // here instead (GdkPixbuf's own header-only probe does the same).
  if (check->problem) gdk_pixbuf_loader_set_size(loader, 0, 0);
}

// Packs the pixbuf into RGBA, four bytes per pixel. Rows are stepped by the row stride, which can
// exceed width × channels. A three-channel pixbuf gets alpha 255, so a 2 × 1 RGB image yields 8
// bytes with 255 at offsets 3 and 7.
RgbaImage to_rgba(GdkPixbuf* pixbuf) {
  const int width = gdk_pixbuf_get_width(pixbuf);
  const int height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
  RgbaImage image;
  image.width = static_cast<std::uint32_t>(width);
  image.height = static_cast<std::uint32_t>(height);
  image.pixels.reserve(std::size_t{image.width} * image.height * 4);
  for (int y = 0; y < height; ++y) {
    const guint8* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      const guint8* p = row + static_cast<std::ptrdiff_t>(x) * channels;
      image.pixels.insert(image.pixels.end(), {p[0], p[1], p[2], alpha ? p[3] : guint8{255}});
    }
  }
  return image;
}

Error image_error(std::string text) {
  return Error{"Image", std::move(text)};
}

// Feeds the loader from `next_chunk` (which fills a buffer and returns its length, 0 at the end, or
// an error text) and returns the first frame.
Result<RgbaImage> decode(const std::function<Result<std::size_t>(guint8*, std::size_t)>& next_chunk,
                         const std::string& what) {
  auto loader = GObjectPtr<GdkPixbufLoader>::adopt(gdk_pixbuf_loader_new());
  SizeCheck check;
  // The handler receives &check, which is how a refused size ends the loop below.
  g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(on_size_prepared), &check);
  std::vector<guint8> buffer(kChunkBytes);
  GError* raw_error = nullptr;
  bool fed = true;
  // Runs until the source reports its end, a write fails, or the size check refuses the image. A
  // 200 KiB input takes chunks of 64, 64, 64 and 8 KiB, then a call that returns 0.
  while (!check.problem) {
    auto length = next_chunk(buffer.data(), buffer.size());
    if (!length) {
      // On a read failure the loader's own close error is discarded and the reader's error is
      // returned.
      gdk_pixbuf_loader_close(loader.get(), nullptr);
      return std::move(length).error();
    }
    if (*length == 0) break;
    // A failed write leaves its GError in raw_error. The `fed` flag then makes close run without
    // an error pointer, so raw_error is not written a second time.
    if (!gdk_pixbuf_loader_write(loader.get(), buffer.data(), *length, &raw_error)) {
      fed = false;
      break;
    }
  }
  if (check.problem) {
    gdk_pixbuf_loader_close(loader.get(), nullptr);
    return image_error(*check.problem);
  }
  // Closing can still process buffered bytes and fire size-prepared, so the size check is repeated
  // afterwards.
  if (fed)
    gdk_pixbuf_loader_close(loader.get(), &raw_error);
  else
    gdk_pixbuf_loader_close(loader.get(), nullptr);
  GErrorPtr error(raw_error);
  if (check.problem) return image_error(*check.problem);
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
  // A GError from writing or closing, or no pixbuf at all, means the data is not a readable image;
  // `what` begins the text, as in "the bytes are not an image…".
  if (error || pixbuf == nullptr) {
    return image_error(what + " not an image in a format that can be read" +
                       (error ? std::string(": ") + error->message : std::string()));
  }
  if (gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB ||
      gdk_pixbuf_get_bits_per_sample(pixbuf) != 8) {
    return image_error(what + " an image in a pixel format that cannot be read");
  }
  return to_rgba(pixbuf);
}

class PixbufImageBackend final : public ImageBackend {
 public:
  Result<RgbaImage> decode_bytes(std::span<const std::uint8_t> bytes) const override;
  Result<RgbaImage> decode_file(const std::string& path) const override;
};

Result<RgbaImage> PixbufImageBackend::decode_bytes(std::span<const std::uint8_t> bytes) const {
  // Empty input is refused before any loader is made.
  if (bytes.empty()) return image_error("the bytes are empty: not an image");
  std::size_t offset = 0;
  return decode(
      [&](guint8* out, std::size_t room) -> Result<std::size_t> {
        // Hands out the next slice of `bytes`; once offset reaches the end n is 0, which ends
        // decode's loop.
        const std::size_t n = std::min(room, bytes.size() - offset);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), n, out);
        offset += n;
        return n;
      },
      "the bytes are");
}

Result<RgbaImage> PixbufImageBackend::decode_file(const std::string& path) const {
  auto file = GObjectPtr<GFile>::adopt(g_file_new_for_path(path.c_str()));
  GError* raw_error = nullptr;
  // A failure to open is reported with the path, in the same wording as later read failures.
  auto stream = GObjectPtr<GFileInputStream>::adopt(g_file_read(file.get(), nullptr, &raw_error));
  if (!stream) {
    GErrorPtr error(raw_error);
    return image_error("cannot read the image " + path + ": " + (error ? error->message : "unknown error"));
  }
  return decode(
      [&](guint8* out, std::size_t room) -> Result<std::size_t> {
        GError* read_error = nullptr;
        // A negative count means an error, and 0 means the end of the file.
        const gssize n = g_input_stream_read(G_INPUT_STREAM(stream.get()), out, room, nullptr, &read_error);
        if (n < 0) {
          GErrorPtr error(read_error);
          return image_error("cannot read the image " + path + ": " +
                             (error ? error->message : "unknown error"));
        }
        return static_cast<std::size_t>(n);
      },
      "the file " + path + " is");
}

}  // namespace

std::unique_ptr<ImageBackend> make_image_backend() {
  return std::make_unique<PixbufImageBackend>();
}

}  // namespace vireo::plugins
