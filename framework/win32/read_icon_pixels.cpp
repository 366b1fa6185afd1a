#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "window_icon_reader.hpp"

namespace vireo::win32 {
namespace {

// The number of pixels of a width x height image, or nothing when its bytes (4 a pixel) would not
// fit in a 64-bit size. The sides are taken as 64-bit values the way a sign-extending conversion
// gives them, so a negative side counts as a huge one.
std::optional<std::uint64_t> pixel_count(std::int32_t width, std::int32_t height) {
  const auto w = static_cast<std::uint64_t>(static_cast<std::int64_t>(width));
  const auto h = static_cast<std::uint64_t>(static_cast<std::int64_t>(height));
  std::uint64_t count = 0;
  if (__builtin_mul_overflow(w, h, &count) || count >= (std::uint64_t{1} << 62)) return std::nullopt;
  return count;
}

}  // namespace

Win32Result<std::vector<std::uint8_t>> read_icon_pixels(HBITMAP bitmap, std::int32_t width,
                                                        std::int32_t height) {
  const auto count = pixel_count(width, height);
  if (!count) return failure_with_message(E_INVALIDARG, L"image size overflows usize");
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(*count) * 4);

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height asks for the rows from top to bottom; the negation wraps for INT32_MIN.
  info.bmiHeader.biHeight = static_cast<LONG>(0u - static_cast<std::uint32_t>(height));
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;

  const UniqueDc dc(CreateCompatibleDC(nullptr));
  const int lines =
      GetDIBits(dc.get(), bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
  if (lines == height) return pixels;

  // Taken before anything else can touch it.
  const DWORD error = GetLastError();
  if (error != 0) return Win32Failure{hresult_from_win32(error), {}, {}, {}};
  return failure_with_message(E_FAIL, L"GetDIBits copied " + std::to_wstring(lines) + L" of " +
                                          std::to_wstring(height) + L" scan lines");
}

}  // namespace vireo::win32
