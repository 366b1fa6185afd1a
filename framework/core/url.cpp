#include "vireo/url.hpp"

#include <glib.h>

#include <memory>

namespace vireo {
namespace {

struct GUriDeleter {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};
struct GErrorDeleter {
  void operator()(GError* error) const { g_error_free(error); }
};
struct GFreeDeleter {
  void operator()(char* text) const { g_free(text); }
};

std::optional<std::string> optional_text(const char* text) {
  if (text == nullptr) return std::nullopt;
  return std::string(text);
}

}  // namespace

Result<Url> Url::parse(std::string_view text) {
  const std::string input(text);
  GError* raw_error = nullptr;
  std::unique_ptr<GUri, GUriDeleter> uri(g_uri_parse(
      input.c_str(), static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_SCHEME_NORMALIZE), &raw_error));
  if (!uri) {
    std::unique_ptr<GError, GErrorDeleter> error(raw_error);
    return Error{"Url", "UrlParseError(" + std::string(error ? error->message : "invalid address") + ")"};
  }
  Url url;
  url.scheme = g_uri_get_scheme(uri.get());
  url.host = g_uri_get_host(uri.get()) ? g_uri_get_host(uri.get()) : "";
  if (const int port = g_uri_get_port(uri.get()); port >= 0) url.port = port;
  url.path = g_uri_get_path(uri.get());
  url.query = optional_text(g_uri_get_query(uri.get()));
  url.fragment = optional_text(g_uri_get_fragment(uri.get()));
  std::unique_ptr<char, GFreeDeleter> serialised(g_uri_to_string(uri.get()));
  url.text = serialised.get();
  return url;
}

std::string Url::origin() const {
  std::string out = scheme + "://" + host;
  if (port) out += ":" + std::to_string(*port);
  return out;
}

}  // namespace vireo
