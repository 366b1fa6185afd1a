// The window icon loader against the real icon, bitmap and resource calls: the application icon
// group of this executable (icons/app.rc) and the fixture groups of fixtures.rc.
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "checks.hpp"
#include "fixture_ids.h"
#include "icon_reference.inc"  // kReferenceIcon: icons/32x32.png decoded on the build machine
#include "vireo/window_icon.hpp"
#include "window_icon_reader.hpp"
#include "wine_compat.hpp"

namespace vireo::win32::testing {
namespace {

constexpr int kFixtureSide = 16;

HMODULE this_executable() {
  return GetModuleHandleW(nullptr);
}

// The pixel pattern of fixtures/make_fixtures.py, in RGBA order; x from the left, y from the top.
std::uint8_t fixture_red(int x) {
  return static_cast<std::uint8_t>(16 * x + 8);
}
std::uint8_t fixture_green(int y) {
  return static_cast<std::uint8_t>(16 * y + 4);
}
constexpr std::uint8_t kFixtureBlue = 0xC0;
bool fixture_transparent(int x, int y) {
  return (x + 2 * y) % 5 == 0;
}

// Compares a fixture icon's pixels with the pattern and the alpha that `alpha` gives; reports the
// first pixel that differs.
template <class Alpha>
void expect_fixture_pixels(Checks& checks, const RgbaImage& image, Alpha alpha, std::string_view what) {
  if (!checks.expect(image.width == kFixtureSide && image.height == kFixtureSide &&
                         image.pixels.size() == kFixtureSide * kFixtureSide * 4,
                     std::string(what) + ": a 16 x 16 image")) {
    return;
  }
  for (int y = 0; y < kFixtureSide; ++y) {
    for (int x = 0; x < kFixtureSide; ++x) {
      const std::uint8_t* p = &image.pixels[static_cast<std::size_t>((y * kFixtureSide + x) * 4)];
      const std::uint8_t expected[4] = {fixture_red(x), fixture_green(y), kFixtureBlue, alpha(x, y)};
      if (p[0] != expected[0] || p[1] != expected[1] || p[2] != expected[2] || p[3] != expected[3]) {
        char where[160];
        std::snprintf(where, sizeof where, ": pixel (%d, %d) is %02x%02x%02x%02x, expected %02x%02x%02x%02x",
                      x, y, p[0], p[1], p[2], p[3], expected[0], expected[1], expected[2], expected[3]);
        checks.expect(false, std::string(what) + where);
        return;
      }
    }
  }
  checks.expect(true, what);
}

// How many GDI objects can still be made: fills the handle table (or the process's quota) with
// 1 x 1 bitmaps and frees them again. Equal counts before and after a step mean that the step gave
// back every GDI object it made.
std::size_t free_gdi_handles() {
  std::vector<HBITMAP> bitmaps;
  while (bitmaps.size() < (std::size_t{1} << 17)) {
    HBITMAP bitmap = CreateBitmap(1, 1, 1, 32, nullptr);
    if (bitmap == nullptr) break;
    bitmaps.push_back(bitmap);
  }
  for (HBITMAP bitmap : bitmaps) DeleteObject(bitmap);
  return bitmaps.size();
}

// Runs `step` twice and checks that the second run gave back every GDI object it made. (The first
// run in a process may leave objects that the system keeps for later calls, such as Wine's image
// decoder.)
template <class Step>
auto run_without_gdi_leak(Checks& checks, std::string_view what, Step step) {
  (void)step();
  const std::size_t before = free_gdi_handles();
  auto result = step();
  checks.expect_equal(static_cast<std::int64_t>(free_gdi_handles()), static_cast<std::int64_t>(before),
                      std::string(what) + ": every GDI object is given back");
  return result;
}

// An icon made from a side x side 32-bit colour bitmap (opaque grey, alpha 0) and an all-opaque
// mask; or, without colour, a monochrome icon (a mask of twice the height and no colour bitmap).
HICON make_icon(int side, bool with_colour) {
  const std::vector<std::uint8_t> mask_bits(static_cast<std::size_t>(side * side * 2 / 8 + 16), 0);
  UniqueBitmap mask(CreateBitmap(side, with_colour ? side : side * 2, 1, 1, mask_bits.data()));
  const std::vector<std::uint8_t> colour_bits(static_cast<std::size_t>(side * side * 4), 0x80);
  UniqueBitmap colour(with_colour ? CreateBitmap(side, side, 1, 32, colour_bits.data()) : nullptr);
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmMask = mask.get();
  info.hbmColor = colour.get();
  return CreateIconIndirect(&info);  // copies the bitmaps
}

bool icon_destroyed(HICON icon) {
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return true;
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return false;
}

void default_icon_checks(Checks& checks) {
  const IconSize size = large_icon_size(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
  const auto icon =
      run_without_gdi_leak(checks, "the default window icon", [] { return load_default_window_icon(); });
  if (!checks.expect(icon.has_value(), "the executable's icon group 32512 gives a default window icon"))
    return;
  checks.expect_equal(icon->width, size.width, "the icon is as wide as the system's large icon");
  checks.expect_equal(icon->height, size.height, "the icon is as high as the system's large icon");
  checks.expect_equal(static_cast<std::int64_t>(icon->pixels.size()),
                      std::int64_t{size.width} * size.height * 4, "the icon has 4 bytes a pixel");

  // The 32 px image, exactly as stored: no scaling, RGBA order, alpha not premultiplied.
  const auto exact = load_icon_resource(this_executable(), kApplicationIconGroup, 32, 32);
  if (!checks.expect(exact.ok(), "the icon group loads at 32 x 32")) return;
  checks.expect_equal(static_cast<std::int64_t>(exact->pixels.size()), 4096,
                      "a 32 x 32 icon has 4,096 bytes");
  const std::vector<std::uint8_t> reference(std::begin(kReferenceIcon), std::end(kReferenceIcon));
  if (!checks.expect(exact->pixels == reference,
                     "the 32 x 32 icon's pixels equal icons/32x32.png in RGBA order")) {
    for (std::size_t i = 0; i < reference.size() && i < exact->pixels.size(); i += 4) {
      if (std::equal(reference.begin() + static_cast<std::ptrdiff_t>(i),
                     reference.begin() + static_cast<std::ptrdiff_t>(i + 4),
                     exact->pixels.begin() + static_cast<std::ptrdiff_t>(i))) {
        continue;
      }
      std::printf("       first difference at pixel %zu: got %02x%02x%02x%02x, expected %02x%02x%02x%02x\n",
                  i / 4, exact->pixels[i], exact->pixels[i + 1], exact->pixels[i + 2], exact->pixels[i + 3],
                  reference[i], reference[i + 1], reference[i + 2], reference[i + 3]);
      break;
    }
  }
}

void requested_size_checks(Checks& checks) {
  // Stored sizes and sizes the system has to scale to: the image always has the requested size.
  const IconSize sizes[] = {{16, 16}, {24, 24}, {48, 48},   {64, 64}, {256, 256},
                            {20, 20}, {40, 40}, {100, 100}, {48, 32}};
  for (const IconSize size : sizes) {
    const std::string what =
        "the icon group at " + std::to_string(size.width) + " x " + std::to_string(size.height);
    const auto image = load_icon_resource(this_executable(), kApplicationIconGroup, size.width, size.height);
    if (!checks.expect(image.ok(), what + " loads")) continue;
    checks.expect(image->width == static_cast<std::uint32_t>(size.width) &&
                      image->height == static_cast<std::uint32_t>(size.height) &&
                      image->pixels.size() == static_cast<std::size_t>(size.width * size.height * 4),
                  what + " has exactly that size and 4 bytes a pixel");
    // The mark's centre is opaque at every size.
    const std::size_t centre = static_cast<std::size_t>((size.height / 2 * size.width + size.width / 2) * 4);
    checks.expect_equal(image->pixels[centre + 3], 255, what + ": the centre is opaque");
  }

  struct Metrics {
    int width, height;
    IconSize expected;
  };
  const Metrics metrics[] = {
      {32, 32, {32, 32}}, {48, 64, {48, 64}}, {0, 0, {32, 32}}, {-4, 48, {32, 48}}, {48, -1, {48, 32}}};
  for (const Metrics& m : metrics) {
    const IconSize size = large_icon_size(m.width, m.height);
    checks.expect(size.width == m.expected.width && size.height == m.expected.height,
                  "large-icon metrics " + std::to_string(m.width) + " x " + std::to_string(m.height) +
                      " give " + std::to_string(m.expected.width) + " x " +
                      std::to_string(m.expected.height));
  }
}

void alpha_checks(Checks& checks) {
  const auto masked = run_without_gdi_leak(checks, "an icon without alpha", [] {
    return load_icon_resource(this_executable(), FIXTURE_ALPHA_ZERO_GROUP, kFixtureSide, kFixtureSide);
  });
  if (checks.expect(masked.ok(), "an icon whose alpha bytes are all 0 loads")) {
    expect_fixture_pixels(
        checks, masked.value(),
        [](int x, int y) -> std::uint8_t { return fixture_transparent(x, y) ? 0 : 255; },
        "alpha 0 everywhere: alpha 255 where the mask is black and 0 where it is white");
  }

  const auto kept =
      load_icon_resource(this_executable(), FIXTURE_ONE_ALPHA_GROUP, kFixtureSide, kFixtureSide);
  if (checks.expect(kept.ok(), "an icon with one non-zero alpha byte loads")) {
    expect_fixture_pixels(
        checks, kept.value(), [](int x, int y) -> std::uint8_t { return x == 3 && y == 5 ? 0x40 : 0; },
        "one non-zero alpha byte: every alpha byte stays as stored, the mask is not used");
  }

  HICON icon = make_icon(kFixtureSide, true);
  const auto converted = icon_to_rgba(UniqueIcon(icon), kFixtureSide, kFixtureSide);
  checks.expect(converted.ok(), "an icon made from bitmaps converts");
  checks.expect(icon_destroyed(icon), "the icon is destroyed after a conversion");
}

struct FailureCase {
  std::string name;
  Win32Result<RgbaImage> (*run)();
  HRESULT code;
  std::wstring message;
};

void failure_checks(Checks& checks) {
  const FailureCase cases[] = {
      {"a missing icon group",
       [] { return load_icon_resource(this_executable(), FIXTURE_MISSING_GROUP, 32, 32); },
       hresult_from_win32(ERROR_RESOURCE_TYPE_NOT_FOUND), L""},
      {"a monochrome icon resource",
       [] {
         return load_icon_resource(this_executable(), FIXTURE_MONOCHROME_GROUP, kFixtureSide, kFixtureSide);
       },
       static_cast<HRESULT>(0x80070032u), L"monochrome icons are not supported"},
      {"an icon without a colour bitmap",
       [] { return icon_to_rgba(UniqueIcon(make_icon(kFixtureSide, false)), kFixtureSide, kFixtureSide); },
       static_cast<HRESULT>(0x80070032u), L"monochrome icons are not supported"},
      {"an 8 x 8 icon read at 16 x 16",
       [] {
         UniqueIcon icon(make_icon(8, true));
         SetLastError(0);
         return icon_to_rgba(std::move(icon), 16, 16);
       },
       E_FAIL, L"GetDIBits copied 8 of 16 scan lines"},
  };
  for (const FailureCase& c : cases) {
    const auto result = run_without_gdi_leak(checks, c.name, c.run);
    if (!checks.expect(!result.ok(), c.name + " gives no icon")) continue;
    // A missing resource is reported with whichever "not found" code the system picks.
    if (c.code == hresult_from_win32(ERROR_RESOURCE_TYPE_NOT_FOUND)) {
      const HRESULT code = result.error().code;
      checks.expect(code == hresult_from_win32(ERROR_RESOURCE_DATA_NOT_FOUND) ||
                        code == hresult_from_win32(ERROR_RESOURCE_TYPE_NOT_FOUND) ||
                        code == hresult_from_win32(ERROR_RESOURCE_NAME_NOT_FOUND) ||
                        code == hresult_from_win32(ERROR_RESOURCE_LANG_NOT_FOUND),
                    c.name + ": a resource-not-found code");
    } else {
      checks.expect_equal(result.error().code, c.code, c.name + ": the failure's code");
    }
    checks.expect_equal(result.error().message, c.message, c.name + ": the failure's message");
  }

  HICON icon = make_icon(8, true);
  (void)icon_to_rgba(UniqueIcon(icon), 16, 16);
  checks.expect(icon_destroyed(icon), "the icon is destroyed after a failed conversion");
}

void read_icon_pixels_checks(Checks& checks) {
  // A 3 x 2 top-down bitmap with a different value in every byte comes back byte for byte.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 3;
  info.bmiHeader.biHeight = -2;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const UniqueBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!checks.expect(bitmap.valid() && bits != nullptr, "a 3 x 2 DIB section")) return;
  std::vector<std::uint8_t> expected(3 * 2 * 4);
  for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<std::uint8_t>(i * 9 + 1);
  std::copy(expected.begin(), expected.end(), static_cast<std::uint8_t*>(bits));
  GdiFlush();
  const auto pixels = read_icon_pixels(bitmap.get(), 3, 2);
  checks.expect(pixels.ok() && pixels.value() == expected,
                "read_icon_pixels gives the rows from the top, 4 bytes a pixel in the system's order");

  // Fewer rows than asked: the last system error, if there is one, becomes the code and the
  // message is dropped; without one the code is E_FAIL and the message counts the rows.
  const UniqueBitmap small(CreateBitmap(8, 8, 1, 32, nullptr));
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  const auto with_error = read_icon_pixels(small.get(), 16, 16);
  checks.expect(!with_error.ok() && with_error.error().code == hresult_from_win32(ERROR_NOT_ENOUGH_MEMORY) &&
                    with_error.error().message.empty(),
                "a short read with a last system error fails with that error as HRESULT and no message");
  SetLastError(0);
  const auto without_error = read_icon_pixels(small.get(), 16, 16);
  checks.expect(!without_error.ok() && without_error.error().code == E_FAIL &&
                    without_error.error().message == L"GetDIBits copied 8 of 16 scan lines",
                "a short read without a last system error fails with E_FAIL and counts the rows");

  // Sizes whose bytes do not fit in 64 bits; negative sides count as huge ones.
  const std::int32_t sizes[][2] = {{INT32_MIN, INT32_MIN}, {-1, 1}, {1, -1}, {INT32_MIN, 2}, {INT32_MAX, -2}};
  for (const auto& size : sizes) {
    const std::string what =
        "read_icon_pixels at " + std::to_string(size[0]) + " x " + std::to_string(size[1]);
    const auto result = read_icon_pixels(small.get(), size[0], size[1]);
    checks.expect(!result.ok() && result.error().code == E_INVALIDARG &&
                      result.error().message == L"image size overflows usize",
                  what + " fails with E_INVALIDARG and \"image size overflows usize\"");
  }
}

void failure_value_checks(Checks& checks) {
  struct Win32Code {
    DWORD error;
    HRESULT expected;
  };
  const Win32Code codes[] = {{ERROR_NOT_SUPPORTED, static_cast<HRESULT>(0x80070032u)},
                             {ERROR_RESOURCE_TYPE_NOT_FOUND, static_cast<HRESULT>(0x80070715u)},
                             {0x80004005u, E_FAIL},
                             {0, 0}};
  for (const Win32Code& code : codes) {
    checks.expect_equal(hresult_from_win32(code.error), code.expected,
                        "Win32 error " + std::to_string(code.error) + " as an HRESULT");
  }

  const Win32Failure failure = failure_with_message(E_FAIL, L"a failure with a message");
  checks.expect(failure.code == E_FAIL && failure.message == L"a failure with a message",
                "a failure with a message keeps its code and message");
  if (running_under_wine()) {
    // Wine 8 only stubs RoOriginateErrorW, so there is no error object to take back.
    checks.expect(failure.error_info.get() == nullptr, "under Wine a failure carries no error object");
  } else if (checks.expect(failure.error_info.get() != nullptr, "the system made an error object")) {
    BSTR description = nullptr;
    failure.error_info.get()->GetDescription(&description);
    checks.expect(description != nullptr && std::wstring(description) == L"a failure with a message",
                  "the error object describes the failure with its message");
    SysFreeString(description);
  }
}

}  // namespace

void window_icon_checks(Checks& checks) {
  default_icon_checks(checks);
  requested_size_checks(checks);
  alpha_checks(checks);
  failure_checks(checks);
  read_icon_pixels_checks(checks);
  failure_value_checks(checks);
}

}  // namespace vireo::win32::testing
