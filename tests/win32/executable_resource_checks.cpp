// The executable's resources as Windows reads them back: the version block, the application
// manifest (and that it brings Common Controls 6), and the application icon group's directory.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "checks.hpp"

namespace vireo::win32::testing {
namespace {

// Language id of every resource looked up below.
constexpr WORD kEnglishUs = 1033;
constexpr WORD kIconType = 3;        // RT_ICON
constexpr WORD kIconGroupType = 14;  // RT_GROUP_ICON
constexpr WORD kManifestType = 24;   // RT_MANIFEST

// Passes a numeric id where the API expects a name, as MAKEINTRESOURCEW does: the id sits in the
// pointer's low bits.
LPCWSTR integer_resource(WORD id) {
  return reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(id));
}

// Lets module paths be matched without regard to case.
std::wstring lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(towlower(c));
  return text;
}

std::wstring module_path(HMODULE module) {
  // 32768 wide characters covers the longest path Windows allows. GetModuleFileNameW returns the
  // number of characters copied, so resize trims the padding, and a failure leaves an empty
  // string.
  std::wstring path(32768, L'\0');
  path.resize(GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size())));
  return path;
}

// The bytes of a resource of this executable, or nothing if it has none of that type, id and language.
std::span<const std::uint8_t> resource_bytes(WORD type, WORD id, WORD language) {
  // A null module means the running executable. A missing resource at any step gives an empty
  // span, which callers read as "no such resource".
  HRSRC found = FindResourceExW(nullptr, integer_resource(type), integer_resource(id), language);
  if (found == nullptr) return {};
  HGLOBAL loaded = LoadResource(nullptr, found);
  if (loaded == nullptr) return {};
  return {static_cast<const std::uint8_t*>(LockResource(loaded)), SizeofResource(nullptr, found)};
}

// Little-endian reads, as resource directories store their fields: bytes 0x20 0x00 give 32. There
// is no bounds check, so callers test the size first.
std::uint16_t read_u16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}
std::uint32_t read_u32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(read_u16(bytes, at) | static_cast<std::uint32_t>(read_u16(bytes, at + 2))
                                                              << 16);
}
// PNG stores its header fields most significant byte first.
std::uint32_t read_u32_big_endian(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) << 24 | static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

void version_checks(Checks& checks) {
  const std::wstring path = module_path(nullptr);
  DWORD ignored = 0;
  // A size of 0 means there is no version block; && then skips GetFileVersionInfoW on the empty
  // buffer.
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  std::vector<std::uint8_t> block(size);
  if (!checks.expect(size > 0 && GetFileVersionInfoW(path.c_str(), 0, size, block.data()),
                     "the executable has a version block")) {
    return;
  }

  void* value = nullptr;
  UINT length = 0;
  // The root path "\\" yields the VS_FIXEDFILEINFO. The length check keeps the cast below from
  // reading past what was returned.
  if (checks.expect(
          VerQueryValueW(block.data(), L"\\", &value, &length) && length >= sizeof(VS_FIXEDFILEINFO),
          "the version block has a fixed part")) {
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    checks.expect_equal(fixed->dwSignature, 0xFEEF04BD, "fixed part: signature");
    // Each version is two DWORDs of two 16-bit parts, with the major part in the high word, so
    // 0x00010000 and 0 read as 1.0.0.0.
    checks.expect(fixed->dwFileVersionMS == 0x00010000 && fixed->dwFileVersionLS == 0,
                  "fixed part: file version 1.0.0.0");
    checks.expect(fixed->dwProductVersionMS == 0x00010000 && fixed->dwProductVersionLS == 0,
                  "fixed part: product version 1.0.0.0");
    checks.expect_equal(fixed->dwFileFlagsMask, 0x3F, "fixed part: flags mask");
    checks.expect_equal(fixed->dwFileFlags, 0, "fixed part: flags");
    checks.expect_equal(fixed->dwFileOS, 0x40004, "fixed part: operating system (32-bit Windows on NT)");
    checks.expect_equal(fixed->dwFileType, 1, "fixed part: file type (an application)");
  }

  // Translation holds WORD pairs of language and code page; 4 bytes means exactly one pair.
  if (checks.expect(
          VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length) && length == 4,
          "the version block has one translation")) {
    const auto* translation = static_cast<const WORD*>(value);
    checks.expect(translation[0] == 0x0000 && translation[1] == 0x04B0,
                  "translation: language 0x0000, code page 0x04B0");
  }

  const std::pair<std::wstring, std::wstring> strings[] = {{L"CompanyName", L"velmora"},
                                                           {L"FileDescription", L"Velmora"},
                                                           {L"FileVersion", L"1.0.0"},
                                                           {L"ProductName", L"Velmora"},
                                                           {L"ProductVersion", L"1.0.0"}};
  for (const auto& [name, expected] : strings) {
    // The string-table key is the translation pair written as eight hex digits, the same pair
    // checked above.
    const std::wstring key = L"\\StringFileInfo\\000004b0\\" + name;
    const std::string what = "string table 000004b0: " + narrow(name);
    // A missing string counts as one failure, and continue skips comparing its value.
    if (!checks.expect(VerQueryValueW(block.data(), key.c_str(), &value, &length) != 0, what + " is present"))
      continue;
    checks.expect_equal(std::wstring(static_cast<const wchar_t*>(value)), expected, what);
  }
}

void manifest_checks(Checks& checks) {
  const auto bytes = resource_bytes(kManifestType, 1, kEnglishUs);
  if (!checks.expect(!bytes.empty(), "the application manifest is resource 24, id 1, language 1033")) return;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());

  // Counts occurrences, restarting one past each match so overlaps count: "aa" is found twice in
  // "aaa".
  const auto count = [&](std::string_view needle) {
    std::size_t n = 0;
    for (auto at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1)) ++n;
    return n;
  };
  // This is a text search, not XML parsing, so a name inside an XML comment would count as well.
  checks.expect(count("<dependency>") == 1 && count("<assemblyIdentity") == 1,
                "the manifest has exactly one dependency");
  for (const std::string_view attribute :
       {"type=\"win32\"", "name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"",
        "processorArchitecture=\"*\"", "publicKeyToken=\"6595b64144ccf1df\"", "language=\"*\""}) {
    checks.expect(count(attribute) == 1, "the dependency names " + std::string(attribute));
  }
  for (const std::string_view absent :
       {"trustInfo", "requestedExecutionLevel", "dpiAware", "compatibility"}) {
    checks.expect(count(absent) == 0, "the manifest has no " + std::string(absent));
  }

  // The manifest takes effect: comctl32 comes from the side-by-side store in version 6, not from
  // system32. (Wine's DllGetVersion says 5.81 either way, so the path is what tells.)
  const HMODULE comctl32 = LoadLibraryW(L"comctl32.dll");
  // If LoadLibraryW failed, module_path(nullptr) gives the executable's own path. That path only
  // appears in the message, while the nullptr test fails the check.
  const std::wstring path = lower(module_path(comctl32));
  checks.expect(comctl32 != nullptr && path.find(L"\\winsxs\\") != std::wstring::npos &&
                    path.find(L"common-controls") != std::wstring::npos &&
                    path.find(L"_6.0.") != std::wstring::npos,
                "comctl32 version 6 is loaded from winsxs (got " + narrow(path) + ")");
  // Releases the reference taken by LoadLibraryW.
  if (comctl32 != nullptr) FreeLibrary(comctl32);
}

void icon_group_checks(Checks& checks) {
  const auto group = resource_bytes(kIconGroupType, 32512, kEnglishUs);
  // The 6-byte header is reserved 0, type 1 for icons, then the entry count. The size test comes
  // first so read_u16 stays within the bytes.
  if (!checks.expect(group.size() >= 6, "the icon group is resource 14, id 32512, language 1033")) return;
  checks.expect(read_u16(group, 0) == 0 && read_u16(group, 2) == 1 && read_u16(group, 4) == 6,
                "the icon group's directory lists six icons");
  // Each entry is 14 bytes, so six entries make 6 + 84 = 90 bytes. Any other size stops the
  // per-entry checks, which index by this layout.
  if (!checks.expect(group.size() == 6 + 6 * 14, "the icon group's directory has six entries of 14 bytes"))
    return;

  // Expected side per entry, in directory order. Entry i starts at 6 + 14·i, so the 24 px entry (i
  // = 2) starts at byte 34.
  const int sides[] = {32, 16, 24, 48, 64, 256};
  for (std::size_t i = 0; i < 6; ++i) {
    const std::size_t entry = 6 + i * 14;
    const int side = sides[i];
    const std::string what =
        "icon group entry " + std::to_string(i + 1) + " (" + std::to_string(side) + " px)";
    // Width and height take one byte each, so 256 is stored as 256 % 256 = 0; the other sides are
    // unchanged.
    checks.expect(group[entry] == side % 256 && group[entry + 1] == side % 256,
                  what + ": size, 256 stored as 0");
    checks.expect(
        group[entry + 2] == 0 && read_u16(group, entry + 4) == 1 && read_u16(group, entry + 6) == 32,
        what + ": palette size 0, 1 plane, 32 bits a pixel");
    // Bytes 12–13 of an entry give its RT_ICON id, expected to run 1 to 6 in order; bytes 8–11
    // give the image's byte size.
    const std::uint16_t id = read_u16(group, entry + 12);
    checks.expect_equal(id, static_cast<std::int64_t>(i + 1), what + ": icon resource id");

    const auto image = resource_bytes(kIconType, id, kEnglishUs);
    checks.expect_equal(static_cast<std::int64_t>(image.size()), read_u32(group, entry + 8),
                        what + ": the icon resource has the listed size");
    // Checks the PNG layout: the 8-byte signature, then the IHDR chunk type at 12, width at 16,
    // height at 20, bit depth at 24, colour type at 25 and interlace method at 28. Requiring more
    // than 29 bytes keeps index 28 readable.
    if (!checks.expect(image.size() > 29 && std::memcmp(image.data(), "\x89PNG\r\n\x1a\n", 8) == 0 &&
                           std::memcmp(image.data() + 12, "IHDR", 4) == 0,
                       what + ": stored as a PNG file")) {
      continue;
    }
    checks.expect(read_u32_big_endian(image, 16) == static_cast<std::uint32_t>(side) &&
                      read_u32_big_endian(image, 20) == static_cast<std::uint32_t>(side),
                  what + ": the PNG is " + std::to_string(side) + " x " + std::to_string(side));
    // Bit depth 8, colour type 6 (RGBA) and interlace method 0.
    checks.expect(image[24] == 8 && image[25] == 6 && image[28] == 0, what + ": 8-bit RGBA, not interlaced");
  }
}

}  // namespace

// The three groups run in turn, and a missing resource stops only its own group's checks.
void executable_resource_checks(Checks& checks) {
  version_checks(checks);
  manifest_checks(checks);
  icon_group_checks(checks);
}

}  // namespace vireo::win32::testing
