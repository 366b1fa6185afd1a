#include "vireo/window_icon.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "window_icon_reader.hpp"

namespace vireo::win32 {
namespace {

constexpr int kFallbackIconSide = 32;
constexpr HRESULT kMonochromeIcon = static_cast<HRESULT>(0x80070032u);  // ERROR_NOT_SUPPORTED

// An icon's bitmaps as GetIconInfo hands them over: the caller owns both.
struct IconBitmaps {
  UniqueBitmap colour;
  UniqueBitmap mask;
};

// A resource identifier given as an integer, as MAKEINTRESOURCEW makes it.
LPCWSTR integer_resource(WORD id) {
  return reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(id));
}

bool has_alpha(const std::vector<std::uint8_t>& bgra) {
  for (std::size_t i = 3; i < bgra.size(); i += 4) {
    if (bgra[i] != 0) return true;
  }
  return false;
}

// A mask bit 0 (opaque) reads as a black pixel, a bit 1 (transparent) as a white one.
void alpha_from_mask(std::vector<std::uint8_t>& bgra, const std::vector<std::uint8_t>& mask) {
  const std::size_t pixels = std::min(bgra.size(), mask.size()) / 4;
  for (std::size_t i = 0; i < pixels; ++i) {
    bgra[i * 4 + 3] = mask[i * 4] == 0 ? 255 : 0;
  }
}

void bgra_to_rgba(std::vector<std::uint8_t>& pixels) {
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
    std::swap(pixels[i], pixels[i + 2]);
  }
}

}  // namespace

IconSize large_icon_size(int metric_width, int metric_height) {
  return {metric_width < 1 ? kFallbackIconSide : metric_width,
          metric_height < 1 ? kFallbackIconSide : metric_height};
}

Win32Result<RgbaImage> icon_to_rgba(UniqueIcon icon, int width, int height) {
  ICONINFO info{};
  if (!GetIconInfo(icon.get(), &info)) return last_error_failure();
  IconBitmaps bitmaps{UniqueBitmap(info.hbmColor), UniqueBitmap(info.hbmMask)};
  if (!bitmaps.colour.valid()) {
    return failure_with_message(kMonochromeIcon, L"monochrome icons are not supported");
  }

  auto colour = read_icon_pixels(bitmaps.colour.get(), width, height);
  if (!colour) return std::move(colour).error();
  std::vector<std::uint8_t> pixels = std::move(colour).value();

  // An icon without an alpha channel carries its transparency in the mask.
  if (!has_alpha(pixels)) {
    auto mask = read_icon_pixels(bitmaps.mask.get(), width, height);
    if (!mask) return std::move(mask).error();
    alpha_from_mask(pixels, mask.value());
  }
  bgra_to_rgba(pixels);
  return RgbaImage{std::move(pixels), static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
}

Win32Result<RgbaImage> load_icon_resource(HMODULE module, WORD group, int width, int height) {
  // The system picks the group's image that fits the size best and scales it to exactly that size.
  UniqueIcon icon(
      static_cast<HICON>(LoadImageW(module, integer_resource(group), IMAGE_ICON, width, height, 0)));
  if (!icon.valid()) return last_error_failure();
  return icon_to_rgba(std::move(icon), width, height);
}

Win32Result<RgbaImage> read_default_window_icon() {
  const IconSize size = large_icon_size(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
  const HMODULE module = GetModuleHandleW(nullptr);
  if (module == nullptr) return last_error_failure();
  return load_icon_resource(module, kApplicationIconGroup, size.width, size.height);
}

}  // namespace vireo::win32

namespace vireo {

std::optional<RgbaImage> load_default_window_icon() {
  auto image = win32::read_default_window_icon();
  if (!image) return std::nullopt;  // the failure and its error object are released here
  return std::move(image).value();
}

}  // namespace vireo
