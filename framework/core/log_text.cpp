#include "core/log_text.hpp"

#include <cstdio>

#include "core/address_text.hpp"

namespace vireo {

std::string loggable_text(std::string_view text, std::size_t max_characters) {
  // Cut first, so that the bound counts the text's own characters, and so that no escape is cut.
  const std::string cut = cut_address(text, max_characters);
  std::string out;
  out.reserve(cut.size());
  for (std::size_t i = 0; i < cut.size(); ++i) {
    const auto byte = static_cast<unsigned char>(cut[i]);
    char escape[8];
    if (byte < 0x20 || byte == 0x7F) {
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      out += escape;
    } else if (byte == 0xC2 && i + 1 < cut.size() && static_cast<unsigned char>(cut[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(cut[i + 1]) <= 0x9F) {
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned char>(cut[++i]));
      out += escape;
    } else if (byte == '\\') {
      out += "\\\\";
    } else {
      out.push_back(cut[i]);
    }
  }
  return out;
}

}  // namespace vireo
