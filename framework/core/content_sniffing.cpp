// Magic-number matchers for common file formats, written from the formats' published signatures.
// The first matcher that fits names the type, so more specific signatures come before the general
// ones they share a prefix with (EPUB before ZIP, CR2 before TIFF, Opus before Ogg).
#include <algorithm>
#include <array>
#include <string_view>

#include "core/content_type.hpp"

namespace vireo {
namespace {

using namespace std::string_view_literals;
using Bytes = std::span<const std::uint8_t>;

// Checking offset > size first keeps size - offset from wrapping: with 10 bytes, offset 257 simply
// fails. An empty pattern matches at any offset up to the size, which lets a matcher's default
// second signature always pass.
bool bytes_at(Bytes content, std::size_t offset, std::string_view pattern) {
  if (offset > content.size() || content.size() - offset < pattern.size()) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (content[offset + i] != static_cast<std::uint8_t>(pattern[i])) return false;
  }
  return true;
}

// Every start is tried so that the whole pattern lies within the first `limit` bytes: with limit
// 64 and the 4-byte "webm", the last start tried is 60.
bool contains_within(Bytes content, std::size_t limit, std::string_view pattern) {
  const std::size_t end = std::min(limit, content.size());
  for (std::size_t offset = 0; offset + pattern.size() <= end; ++offset) {
    if (bytes_at(content, offset, pattern)) return true;
  }
  return false;
}

// WebM and Matroska share this header and are told apart only by which name occurs in their first
// 64 bytes.
constexpr std::string_view kEbml = "\x1a\x45\xdf\xa3"sv;

// MPEG audio frame header: eleven set sync bits, then layer III.
bool mp3_frame(Bytes c) {
  // 0xff gives eight sync bits, the mask 0xe0 gives three more, and the bits under 0x06 must read
  // 01. For example, 0xff 0xfb passes.
  return c.size() >= 2 && c[0] == 0xff && (c[1] & 0xe0) == 0xe0 && (c[1] & 0x06) == 0x02;
}
// ADTS frame header of AAC audio: twelve set sync bits and layer 0.
bool adts_frame(Bytes c) {
  // The mask 0xf6 keeps four sync bits and the two layer bits, and ignores the version and
  // protection bits. So 0xff 0xf1 and 0xff 0xf9 pass, while 0xff 0xfb, an MP3 header, gives 0xf2
  // and fails.
  return c.size() >= 2 && c[0] == 0xff && (c[1] & 0xf6) == 0xf0;
}
bool webm(Bytes c) {
  return bytes_at(c, 0, kEbml) && contains_within(c, 64, "webm");
}
bool matroska(Bytes c) {
  return bytes_at(c, 0, kEbml) && contains_within(c, 64, "matroska");
}

// Tab, line feed, form feed, carriage return and space.
bool is_space(std::uint8_t b) {
  return b == 0x09 || b == 0x0a || b == 0x0c || b == 0x0d || b == 0x20;
}

// Gives the index of the first byte that is not space, or the size when every byte is space.
std::size_t skip_space(Bytes c) {
  std::size_t i = 0;
  while (i < c.size() && is_space(c[i])) ++i;
  return i;
}

// Only lower-case ASCII letters are folded to upper case, so `upper` must be written in upper
// case. Every other byte must be equal.
bool ascii_iequal_at(Bytes c, std::size_t offset, std::string_view upper) {
  if (offset > c.size() || c.size() - offset < upper.size()) return false;
  for (std::size_t i = 0; i < upper.size(); ++i) {
    std::uint8_t b = c[offset + i];
    if (b >= 'a' && b <= 'z') b = static_cast<std::uint8_t>(b - 'a' + 'A');
    if (b != static_cast<std::uint8_t>(upper[i])) return false;
  }
  return true;
}

// An HTML document: after leading white space, one of the tags that open HTML documents, followed by
// a space or ">" (the pattern the HTML standard's sniffing uses).
bool html_text(Bytes c) {
  // The short tags rely on the byte check after them. "<BODY" fails as "<B" because 'O' follows,
  // and then matches later as "<BODY"; "<BASE" matches no entry.
  static constexpr std::array kTags{"<!DOCTYPE HTML"sv,
                                    "<HTML"sv,
                                    "<HEAD"sv,
                                    "<SCRIPT"sv,
                                    "<IFRAME"sv,
                                    "<H1"sv,
                                    "<DIV"sv,
                                    "<FONT"sv,
                                    "<TABLE"sv,
                                    "<A"sv,
                                    "<STYLE"sv,
                                    "<TITLE"sv,
                                    "<B"sv,
                                    "<BODY"sv,
                                    "<BR"sv,
                                    "<P"sv,
                                    "<!--"sv};
  const std::size_t start = skip_space(c);
  for (const auto tag : kTags) {
    if (!ascii_iequal_at(c, start, tag)) continue;
    const std::size_t after = start + tag.size();
    // The tag needs one more byte after it: content that is just "<html" fails, while "<html>"
    // passes.
    if (after < c.size() && (c[after] == ' ' || c[after] == '>')) return true;
  }
  return false;
}

// Unlike the HTML test, this one is case-sensitive, though it also skips leading white space.
bool xml_text(Bytes c) {
  return bytes_at(c, skip_space(c), "<?xml");
}

bool shell_script(Bytes c) {
  return bytes_at(c, 0, "#!/") || bytes_at(c, 0, "#! /");
}

// With the default empty bytes at offset 0, a signature always matches.
struct Signature {
  std::size_t offset = 0;
  std::string_view bytes;
};

// A matcher fits when both of its signatures are found (an empty second one always is), or, for the
// formats that fixed bytes cannot tell apart, when its test accepts the content.
struct Matcher {
  std::string_view type;
  Signature first;
  Signature second;
  // When set, the test decides alone, and both signatures are ignored.
  bool (*test)(Bytes) = nullptr;

  bool matches(Bytes c) const {
    if (test != nullptr) return test(c);
    return bytes_at(c, first.offset, first.bytes) && bytes_at(c, second.offset, second.bytes);
  }
};

// The second signature is left empty, so only the first must match.
constexpr Matcher sig(std::string_view type, std::string_view bytes) {
  return {type, {0, bytes}, {}};
}
constexpr Matcher sig(std::string_view type, std::size_t offset, std::string_view bytes) {
  return {type, {offset, bytes}, {}};
}
constexpr Matcher sig2(std::string_view type, Signature first, Signature second) {
  return {type, first, second};
}
// The box type "ftyp" sits at offset 4 and the brand at 8. The 3-byte "3gp" brand therefore
// accepts any fourth byte.
constexpr Matcher iso_brand(std::string_view type, std::string_view brand) {
  return {type, {4, "ftyp"}, {8, brand}};
}
// Bytes 4 to 7, the RIFF size, are not checked; only "RIFF" and the form type at offset 8 are.
constexpr Matcher riff(std::string_view type, std::string_view form) {
  return {type, {0, "RIFF"}, {8, form}};
}
constexpr Matcher test(std::string_view type, bool (*fn)(Bytes)) {
  return {type, {}, {}, fn};
}

// Order decides between overlapping entries: CR2 before TIFF, EPUB before ZIP, the Debian package
// before the plain "!<arch>" archive, and Opus before Ogg. Each shorter entry would otherwise
// claim the longer one's files. Signatures at large offsets, such as tar at 257 or ISO 9660 at
// 32769, match only content that long. Content shorter than that falls through to later entries.
constexpr std::array kMatchers{
    // Images
    sig("image/jpeg", "\xff\xd8\xff"sv),
    sig("image/png", "\x89PNG\x0d\x0a\x1a\x0a"sv),
    sig("image/gif", "GIF87a"sv),
    sig("image/gif", "GIF89a"sv),
    riff("image/webp", "WEBP"),
    sig2("image/x-canon-cr2", {0, "II*\x00"sv}, {8, "CR"}),
    sig("image/tiff", "II*\x00"sv),
    sig("image/tiff", "MM\x00*"sv),
    sig("image/bmp", "BM"),
    sig("image/vnd.ms-photo", "II\xbc"sv),
    sig("image/vnd.adobe.photoshop", "8BPS"),
    iso_brand("image/avif", "avif"),
    iso_brand("image/avif", "avis"),
    iso_brand("image/heic", "heic"),
    iso_brand("image/heic", "heix"),
    iso_brand("image/heic-sequence", "hevc"),
    iso_brand("image/heif", "mif1"),
    iso_brand("image/heif-sequence", "msf1"),
    sig("image/jxl", "\xff\x0a"sv),
    sig("image/jxl", "\x00\x00\x00\x0cJXL \x0d\x0a\x87\x0a"sv),
    sig("image/jp2", "\x00\x00\x00\x0cjP  \x0d\x0a\x87\x0a"sv),
    sig("image/vnd.microsoft.icon", "\x00\x00\x01\x00"sv),
    sig("image/x-icns", "icns"),
    sig("image/x-xcf", "gimp xcf"),
    sig("image/x-exr", "\x76\x2f\x31\x01"sv),
    sig("image/vnd.ms-dds", "DDS "),
    sig("image/qoi", "qoif"),
    sig("image/vnd.djvu", "AT&TFORM"),
    // Video
    iso_brand("video/x-m4v", "M4V "),
    iso_brand("video/quicktime", "qt  "),
    iso_brand("video/3gpp", "3gp"),
    iso_brand("video/mp4", "isom"),
    iso_brand("video/mp4", "iso2"),
    iso_brand("video/mp4", "mp41"),
    iso_brand("video/mp4", "mp42"),
    iso_brand("video/mp4", "avc1"),
    iso_brand("video/mp4", "dash"),
    test("video/webm", webm),
    test("video/x-matroska", matroska),
    riff("video/x-msvideo", "AVI "),
    sig("video/x-flv", "FLV\x01"sv),
    sig("video/mpeg", "\x00\x00\x01\xba"sv),
    sig("video/mpeg", "\x00\x00\x01\xb3"sv),
    sig("video/x-ms-asf", "\x30\x26\xb2\x75\x8e\x66\xcf\x11"sv),
    // Audio
    sig("audio/midi", "MThd"),
    sig("audio/mpeg", "ID3"),
    test("audio/mpeg", mp3_frame),
    test("audio/aac", adts_frame),
    iso_brand("audio/x-m4a", "M4A "),
    sig2("audio/opus", {0, "OggS"}, {28, "OpusHead"}),
    sig("audio/ogg", "OggS"),
    sig("audio/x-flac", "fLaC"),
    riff("audio/x-wav", "WAVE"),
    sig("audio/amr", "#!AMR\x0a"sv),
    sig2("audio/x-aiff", {0, "FORM"}, {8, "AIFF"}),
    sig("audio/x-dsf", "DSD "),
    sig("audio/x-ape", "MAC "),
    sig("audio/basic", ".snd"),
    // Fonts
    sig("font/woff", "wOFF"),
    sig("font/woff2", "wOF2"),
    sig("font/ttf", "\x00\x01\x00\x00\x00"sv),
    sig("font/otf", "OTTO"),
    sig("font/collection", "ttcf"),
    sig("application/vnd.ms-fontobject", 34, "LP"),
    // Archives and compressed data
    sig2("application/epub+zip", {0, "PK\x03\x04"sv}, {30, "mimetypeapplication/epub+zip"}),
    sig("application/zip", "PK\x03\x04"sv),
    sig("application/zip", "PK\x05\x06"sv),
    sig("application/zip", "PK\x07\x08"sv),
    sig("application/x-tar", 257, "ustar"),
    sig("application/vnd.rar", "Rar!\x1a\x07"sv),
    sig("application/gzip", "\x1f\x8b\x08"sv),
    sig("application/x-bzip2", "BZh"),
    sig("application/x-7z-compressed", "7z\xbc\xaf\x27\x1c"sv),
    sig("application/x-xz",
        "\xfd"
        "7zXZ\x00"sv),
    sig("application/zstd", "\x28\xb5\x2f\xfd"sv),
    sig("application/x-lzip", "LZIP"),
    sig("application/x-lz4", "\x04\x22\x4d\x18"sv),
    sig("application/vnd.ms-cab-compressed", "MSCF"),
    sig("application/x-compress", "\x1f\x9d"sv),
    sig("application/x-rpm", "\xed\xab\xee\xdb"sv),
    sig("application/vnd.debian.binary-package",
        "!<arch>\x0a"
        "debian-binary"sv),
    sig("application/x-archive", "!<arch>\x0a"sv),
    sig("application/x-iso9660-image", 32769, "CD001"),
    sig("application/x-ole-storage", "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1"sv),
    // Documents and data
    sig("application/pdf", "%PDF-"),
    sig("application/postscript", "%!PS"),
    sig("application/rtf", "{\\rtf"),
    sig("application/vnd.sqlite3", "SQLite format 3\x00"sv),
    sig("application/x-mobipocket-ebook", 60, "BOOKMOBI"),
    sig("application/dicom", 128, "DICM"),
    sig("application/vnd.tcpdump.pcap", "\xd4\xc3\xb2\xa1"sv),
    sig("application/vnd.tcpdump.pcap", "\xa1\xb2\xc3\xd4"sv),
    sig("model/gltf-binary", "glTF"),
    // Programs
    sig("application/wasm",
        "\x00"
        "asm"sv),
    sig("application/x-executable",
        "\x7f"
        "ELF"sv),
    sig("application/vnd.microsoft.portable-executable", "MZ"),
    sig("application/x-mach-binary", "\xfe\xed\xfa\xce"sv),
    sig("application/x-mach-binary", "\xfe\xed\xfa\xcf"sv),
    sig("application/x-mach-binary", "\xce\xfa\xed\xfe"sv),
    sig("application/x-mach-binary", "\xcf\xfa\xed\xfe"sv),
    sig("application/java-vm", "\xca\xfe\xba\xbe"sv),
    sig("application/vnd.android.dex", "dex\x0a"sv),
    sig("application/x-shockwave-flash", "FWS"),
    sig("application/x-shockwave-flash", "CWS"),
    sig("application/x-nintendo-nes-rom", "NES\x1a"sv),
    sig("application/x-google-chrome-extension", "Cr24"),
    // Text
    test("text/html", html_text),
    test("text/xml", xml_text),
    test("text/x-shellscript", shell_script),
};

}  // namespace

// The table is scanned in order, and the first match wins. Empty content matches nothing, because
// each fixed signature has bytes and each test needs at least two bytes or a tag.
std::optional<std::string_view> sniff_content_type(std::span<const std::uint8_t> content) {
  for (const auto& matcher : kMatchers) {
    if (matcher.matches(content)) return matcher.type;
  }
  return std::nullopt;
}

}  // namespace vireo
