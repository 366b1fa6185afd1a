/*
 * Chooses the content type sent for a served file by trying, in order, a table of text suffixes,
 * magic-number sniffing, a table of fallback suffixes, and finally text/html. Text formats come
 * first because their bytes have no signature to sniff. The fallback suffixes apply only to
 * content whose bytes no signature matches.
 */
#include "core/content_type.hpp"

#include <array>
#include <string>

namespace vireo {
namespace {

struct SuffixType {
  std::string_view suffix;
  std::string_view type;
};

// Text formats whose suffix alone decides the type: their bytes carry no signature.
constexpr std::array kKnownSuffixes{
    SuffixType{"css", "text/css"},          SuffixType{"less", "text/css"},
    SuffixType{"sass", "text/css"},         SuffixType{"styl", "text/css"},
    SuffixType{"csv", "text/csv"},          SuffixType{"html", "text/html"},
    SuffixType{"js", "text/javascript"},    SuffixType{"mjs", "text/javascript"},
    SuffixType{"json", "application/json"}, SuffixType{"jsonld", "application/ld+json"},
    SuffixType{"svg", "image/svg+xml"},     SuffixType{"txt", "text/plain"},
};

// Suffixes consulted only when sniffing found nothing.
constexpr std::array kFallbackSuffixes{
    SuffixType{"bin", "application/octet-stream"},
    SuffixType{"ico", "image/vnd.microsoft.icon"},
    SuffixType{"mp4", "video/mp4"},
    SuffixType{"rtf", "application/rtf"},
};

constexpr std::string_view kDefaultType = "text/html";

// Takes the text after the last dot, in lower case: "a/b.tar.GZ" gives "gz". A path without a dot
// is used whole, and a dot only in a folder name, as in "dir.v2/file", gives "v2/file", which
// matches no table.
std::string lower_suffix(std::string_view path) {
  const auto dot = path.rfind('.');
  const std::string_view suffix = dot == std::string_view::npos ? path : path.substr(dot + 1);
  std::string lower(suffix);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

template <std::size_t N>
std::optional<std::string_view> lookup(const std::array<SuffixType, N>& table, std::string_view suffix) {
  for (const auto& row : table) {
    if (row.suffix == suffix) return row.type;
  }
  return std::nullopt;
}

}  // namespace

// For "logo.PNG", the suffix "png" is in neither table, so sniffing names image/png. For
// "data.bin" with no known signature, the result is application/octet-stream.
std::string_view content_type_for(std::string_view path, std::span<const std::uint8_t> content) {
  const std::string suffix = lower_suffix(path);
  if (const auto type = lookup(kKnownSuffixes, suffix)) return *type;
  if (const auto type = sniff_content_type(content)) return *type;
  if (const auto type = lookup(kFallbackSuffixes, suffix)) return *type;
  return kDefaultType;
}

}  // namespace vireo
