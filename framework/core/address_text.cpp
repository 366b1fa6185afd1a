#include "core/address_text.hpp"

namespace vireo {
namespace {

// The length of the UTF-8 sequence that starts at `at`, or 1 for a byte that starts none.
std::size_t sequence_length(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 1;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
  }
  if (at + length > text.size()) return 1;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

}  // namespace

std::string cut_address(std::string_view address, std::size_t max_characters) {
  std::size_t at = 0;
  for (std::size_t characters = 0; at < address.size(); ++characters) {
    if (characters == max_characters) return std::string(address.substr(0, at)) + "…";
    at += sequence_length(address, at);
  }
  return std::string(address);
}

}  // namespace vireo
