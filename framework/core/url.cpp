#include "vireo/url.hpp"

#include <glib.h>

#include <algorithm>
#include <array>
#include <memory>

#include "core/gobject_ptr.hpp"

namespace vireo {
namespace {

using UriPtr = GUriPtr;

constexpr auto kParseFlags = static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_SCHEME_NORMALIZE);

// Schemes whose addresses always name a host; the same set that browsers treat as special.
constexpr std::array<std::string_view, 5> kHostSchemes = {"http", "https", "ws", "wss", "ftp"};

Error url_error(std::string_view why) {
  return Error{"Url", "UrlParseError(" + std::string(why) + ")"};
}

std::optional<std::string> optional_text(const char* text) {
  if (text == nullptr) return std::nullopt;
  return std::string(text);
}

Result<UriPtr> parse_uri(const std::string& text, GUriFlags flags) {
  GError* raw_error = nullptr;
  UriPtr uri(g_uri_parse(text.c_str(), flags, &raw_error));
  if (!uri) {
    GErrorPtr error(raw_error);
    return url_error(error ? error->message : "invalid address");
  }
  return uri;
}

// g_uri_to_string gives NULL (with a GLib critical) for an address without a host whose path starts
// with "//": no text could read back as that path. Such addresses are refused before this is called.
Result<std::string> serialise(GUri* uri) {
  GCharPtr text(g_uri_to_string(uri));
  if (!text) return url_error("the address has no text form");
  return std::string(text.get());
}

// The host as written in the text, before GUri decodes it: the authority after "scheme://" up to the
// path, query or fragment, and after the first '@' (where GUri ends the user information).
std::string_view written_host(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos || text.substr(colon + 1, 2) != "//") return {};
  std::string_view authority = text.substr(colon + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (const auto at = authority.find('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  return authority;
}

// Characters no host name may hold (the URL standard's forbidden domain code points). ':' is allowed
// only inside an IPv6 address, which GUri has already checked.
bool is_forbidden_host_char(char c, bool ipv6) {
  const auto byte = static_cast<unsigned char>(c);
  if (c == ':') return !ipv6;
  return byte <= 0x20 || byte == 0x7f ||
         std::string_view("#%/<>?@[\\]^|\"`{}").find(c) != std::string_view::npos;
}

// One reading of an address. Url::parse accepts it only when its text reads back the same way.
Result<Url> read_url(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return url_error("the address contains a NUL byte");
  auto parsed = parse_uri(std::string(text), kParseFlags);
  if (!parsed) return std::move(parsed).error();
  UriPtr uri = std::move(parsed).value();

  Url url;
  url.scheme = g_uri_get_scheme(uri.get());
  const char* host = g_uri_get_host(uri.get());
  url.host = host ? host : "";
  if (std::find(kHostSchemes.begin(), kHostSchemes.end(), url.scheme) != kHostSchemes.end() &&
      url.host.empty()) {
    return url_error("empty host");
  }
  // GUri decodes a percent-encoded host, so "evil.example%40velmora.app" would become a host whose
  // text names another host. No real host needs percent-encoding: refuse it.
  const std::string_view written = written_host(text);
  if (written.find('%') != std::string_view::npos) return url_error("percent-encoded host");
  const bool ipv6 = written.starts_with('[');
  if (std::any_of(url.host.begin(), url.host.end(),
                  [&](char c) { return is_forbidden_host_char(c, ipv6); })) {
    return url_error("invalid character in host");
  }
  if (host == nullptr && std::string_view(g_uri_get_path(uri.get())).starts_with("//")) {
    return url_error("a path starting with // in an address without a host");
  }
  // Host names compare without regard to case; keep them in lower case like browsers do, so that
  // texts and origins compare equal.
  const auto is_upper = [](char c) { return c >= 'A' && c <= 'Z'; };
  if (std::any_of(url.host.begin(), url.host.end(), is_upper)) {
    std::transform(url.host.begin(), url.host.end(), url.host.begin(),
                   [&](char c) { return is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c; });
    uri.reset(g_uri_build(kParseFlags, url.scheme.c_str(), g_uri_get_userinfo(uri.get()), url.host.c_str(),
                          g_uri_get_port(uri.get()), g_uri_get_path(uri.get()), g_uri_get_query(uri.get()),
                          g_uri_get_fragment(uri.get())));
  }
  url.path = g_uri_get_path(uri.get());
  url.query = optional_text(g_uri_get_query(uri.get()));
  url.fragment = optional_text(g_uri_get_fragment(uri.get()));
  auto serialised = serialise(uri.get());
  if (!serialised) return std::move(serialised).error();
  url.text = std::move(serialised).value();

  // Scheme normalisation reports a scheme's default port even when the text leaves it out; the port
  // counts only when the normalised text still names it.
  auto plain = parse_uri(url.text, G_URI_FLAGS_ENCODED);
  if (!plain) return std::move(plain).error();
  if (const int port = g_uri_get_port(plain->get()); port >= 0) url.port = port;
  return url;
}

}  // namespace

Result<Url> Url::parse(std::string_view text) {
  auto url = read_url(text);
  if (!url) return url;
  // A Url is one address: what its text names is what it says it names. An address whose text reads
  // back as something else (another host, port or path) is refused rather than mended.
  const auto again = read_url(url->text);
  if (!again || *again != *url) return url_error("the address does not read back as itself");
  return url;
}

std::string Url::origin() const {
  if (host.empty()) return "null";  // addresses without a host have an opaque origin
  std::string out = scheme + "://";
  out += host.find(':') != std::string::npos ? "[" + host + "]" : host;
  if (port) out.append(":").append(std::to_string(*port));
  return out;
}

}  // namespace vireo
