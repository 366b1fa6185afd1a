#include <algorithm>
#include <charconv>

#include "core/access_test.hpp"
#include "vireo/app.hpp"

namespace vireo {
namespace {

bool is_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), lower);
  return out;
}

bool is_scheme_char(char c) {
  return is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.';
}
// Host names as browsers serialise them (IDNs arrive in their ASCII form).
bool is_host_char(char c) {
  return is_alpha(c) || is_digit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
bool is_ipv6_char(char c) {
  return is_digit(c) || (lower(c) >= 'a' && lower(c) <= 'f') || c == ':' || c == '.';
}

}  // namespace

std::optional<int> WebOrigin::effective_port() const {
  if (port) return port;
  if (scheme == "http") return 80;
  if (scheme == "https") return 443;
  return std::nullopt;
}

std::optional<WebOrigin> parse_web_origin(std::string_view text) {
  const std::size_t separator = text.find("://");
  if (separator == std::string_view::npos || separator == 0) return std::nullopt;
  const std::string_view scheme = text.substr(0, separator);
  if (!is_alpha(scheme.front()) || !std::all_of(scheme.begin(), scheme.end(), is_scheme_char)) {
    return std::nullopt;
  }
  std::string_view rest = text.substr(separator + 3);

  std::string_view host;
  if (!rest.empty() && rest.front() == '[') {
    const std::size_t close = rest.find(']');
    if (close == std::string_view::npos || close < 2) return std::nullopt;
    const std::string_view address = rest.substr(1, close - 1);
    if (!std::all_of(address.begin(), address.end(), is_ipv6_char)) return std::nullopt;
    host = rest.substr(0, close + 1);
  } else {
    const std::size_t end = std::min(rest.find(':'), rest.size());
    host = rest.substr(0, end);
    if (host.empty() || !std::all_of(host.begin(), host.end(), is_host_char)) return std::nullopt;
  }
  rest.remove_prefix(host.size());

  WebOrigin origin{lowered(scheme), lowered(host), std::nullopt};
  if (rest.empty()) return origin;
  if (rest.front() != ':') return std::nullopt;
  rest.remove_prefix(1);
  if (rest.empty() || rest.size() > 5 || !std::all_of(rest.begin(), rest.end(), is_digit))
    return std::nullopt;
  int port = 0;
  std::from_chars(rest.data(), rest.data() + rest.size(), port);
  if (port > 65535) return std::nullopt;
  origin.port = port;
  return origin;
}

OriginRules OriginRules::for_configuration(const AppConfiguration& configuration) {
  OriginRules rules;
  if (configuration.build.frontend) {
    if (const auto* address = std::get_if<Url>(&*configuration.build.frontend)) {
      // Read through the Origin header's own reader, so that the address compares equal to the header
      // its pages send ("[::1]" keeps its brackets there, while Url::host has none).
      rules.frontend_address = parse_web_origin(address->origin());
    }
  }
  return rules;
}

CallerOrigin classify_origin(const std::string* origin_header, const OriginRules& rules) {
  CallerOrigin caller;
  if (origin_header == nullptr) return caller;
  caller.address = *origin_header;
  const std::optional<WebOrigin> origin = parse_web_origin(*origin_header);
  if (!origin) return caller;  // also "null" and an empty value

  // "http(s)://vireo.localhost" and "http(s)://<custom scheme>.localhost" name the application's
  // own files only where the web view maps those hosts to them (WebView2 on Windows). WebKitGTK
  // resolves every "*.localhost" host to the loopback address instead, so there they would name any
  // local server: on this backend the application's own origin is "vireo://localhost" alone.
  if (!origin->port && origin->scheme + "://" + origin->host == kAppOrigin) {
    // The application's own origin, "vireo://localhost", where its own files are served.
    caller.local = true;
  } else if (rules.frontend_address && origin->scheme == rules.frontend_address->scheme &&
             origin->host == rules.frontend_address->host &&
             origin->effective_port() == rules.frontend_address->effective_port()) {
    caller.local = true;
  }
  return caller;
}

}  // namespace vireo
