/*
 * Looks up headers by a linear scan in insertion order, so with duplicate names the first one
 * wins. Case folding covers only ASCII letters; all other bytes must match exactly.
 */
#include "core/scheme_response.hpp"

#include <algorithm>

namespace vireo {
namespace {

char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The four-iterator std::equal returns false when the lengths differ.
bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

}  // namespace

const std::string* SchemeResponse::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (equal_ignoring_case(key, name)) return &value;
  }
  return nullptr;
}

}  // namespace vireo
