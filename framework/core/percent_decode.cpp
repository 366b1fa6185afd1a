/*
 * Holds two byte-level transforms. percent_decode turns %XX escapes into raw bytes. utf8_lossy
 * walks any bytes, checks each multi-byte sequence against the lead-byte table and puts U+FFFD in
 * place of each invalid part. Its output can be longer than its input, since one bad byte becomes
 * three bytes.
 */
#include "core/percent_decode.hpp"

#include <cstdint>
#include <optional>

namespace vireo {
namespace {

// Accepts hex digits in either case; any other character gives nothing, so the '%' stays literal.
std::optional<int> hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// What a lead byte promises: how many continuation bytes follow, and the range allowed for the first
// of them (which rules out overlong forms, surrogates and code points above U+10FFFF).
struct LeadByte {
  int continuations;
  std::uint8_t first_low;
  std::uint8_t first_high;
};

// E0, ED, F0 and F4 narrow the first continuation byte. Bytes 80 through C1 and F5 through FF have
// no entry, so each one alone becomes U+FFFD.
std::optional<LeadByte> lead_byte(std::uint8_t b) {
  if (b >= 0xC2 && b <= 0xDF) return LeadByte{1, 0x80, 0xBF};
  if (b == 0xE0) return LeadByte{2, 0xA0, 0xBF};
  if (b == 0xED) return LeadByte{2, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return LeadByte{2, 0x80, 0xBF};
  if (b == 0xF0) return LeadByte{3, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return LeadByte{3, 0x80, 0xBF};
  if (b == 0xF4) return LeadByte{3, 0x80, 0x8F};
  return std::nullopt;
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // i + 2 < size requires both digits to exist, so a '%' in the last two positions is copied as
    // is. For example, "%41" gives "A", while "%4" and "%zz" stay unchanged.
    if (text[i] == '%' && i + 2 < text.size()) {
      const auto high = hex_value(text[i + 1]);
      const auto low = hex_value(text[i + 2]);
      if (high && low) {
        // For example, %2F gives 2 * 16 + 15 = 47, which is '/'.
        out.push_back(static_cast<char>(*high * 16 + *low));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    if (b < 0x80) {
      out.push_back(bytes[i]);
      ++i;
      continue;
    }
    const auto lead = lead_byte(b);
    if (!lead) {
      out.append(kReplacement);
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    int taken = 0;
    // Stops at the first continuation byte outside its range or at the end of input; taken counts
    // the bytes that fit.
    for (; taken < lead->continuations && end < bytes.size(); ++taken, ++end) {
      const auto c = static_cast<std::uint8_t>(bytes[end]);
      const std::uint8_t low = taken == 0 ? lead->first_low : 0x80;
      const std::uint8_t high = taken == 0 ? lead->first_high : 0xBF;
      if (c < low || c > high) break;
    }
    if (taken == lead->continuations) {
      out.append(bytes.substr(i, end - i));
    } else {
      out.append(kReplacement);  // the byte that broke the sequence starts the next one
    }
    // On a broken sequence, end points at the offending byte without consuming it. One U+FFFD
    // covers the lead and its valid continuations, so E2 82 41 gives U+FFFD then 'A'.
    i = end;
  }
  return out;
}

}  // namespace vireo
