// Percent-encoding of every byte, for the targets' round-trip properties: whatever a decoder makes
// of the encoded form must be the text itself.
#pragma once

#include <string>
#include <string_view>

namespace fuzz {

struct PercentEncoding {
  bool keep_slash = false;  // '/' stays as it is, so that path separators stay separators
  bool lower_case = false;  // hex digits a-f instead of A-F
};

// Each byte of `text` as "%XY".
inline std::string percent_encode_all(std::string_view text, PercentEncoding how = {}) {
  const char* hex = how.lower_case ? "0123456789abcdef" : "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (const char c : text) {
    if (how.keep_slash && c == '/') {
      out += c;
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    out += '%';
    out += hex[byte >> 4];
    out += hex[byte & 0xF];
  }
  return out;
}

}  // namespace fuzz
