#include "core/navigation_target.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace vireo {
namespace {

constexpr std::array<std::string_view, 5> kShownSchemes = {"http", "https", "vireo", "data", "blob"};
// "webkit-pdfjs-viewer" is WebKit's own PDF viewer: WebKit loads it into a PDF document's frame without
// asking, and a navigation a page starts to it never ends.
constexpr std::array<std::string_view, 2> kRefusedSchemes = {"ipc", "webkit-pdfjs-viewer"};
constexpr std::array<std::string_view, 2> kShownAboutPages = {"blank", "srcdoc"};

bool is_ascii_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The scheme in lower case (RFC 3986: a letter, then letters, digits, "+", "-" or "."), or empty
// when the text does not start with one followed by ":".
std::string scheme_of(std::string_view address) {
  std::string scheme;
  for (const char c : address) {
    if (c == ':') return scheme;
    const bool allowed = is_ascii_alpha(c) ||
                         (!scheme.empty() && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
    if (!allowed) return {};
    scheme += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return {};
}

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

NavigationTarget navigation_target(std::string_view address) {
  const std::string scheme = scheme_of(address);
  if (scheme.empty() || listed(kRefusedSchemes, scheme)) return NavigationTarget::Refused;
  if (listed(kShownSchemes, scheme)) return NavigationTarget::Shown;
  if (scheme == "about") {
    std::string_view page = address.substr(scheme.size() + 1);
    page = page.substr(0, page.find_first_of("?#"));
    return listed(kShownAboutPages, page) ? NavigationTarget::Shown : NavigationTarget::Refused;
  }
  return NavigationTarget::Outside;
}

}  // namespace vireo
