#include "webkit_body_read.hpp"

#include "core/gobject_ptr.hpp"

namespace vireo::gtk {

std::optional<std::vector<std::uint8_t>> read_request_body(WebKitURISchemeRequest* request,
                                                           std::size_t limit) {
  std::vector<std::uint8_t> body;
  auto stream = GObjectPtr<GInputStream>::adopt(webkit_uri_scheme_request_get_http_body(request));
  if (!stream) return body;  // no body: an empty one
  std::uint8_t buffer[16384];
  while (body.size() < limit) {
    const gssize n = g_input_stream_read(stream.get(), buffer, sizeof buffer, nullptr, nullptr);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    body.insert(body.end(), buffer, buffer + n);
  }
  // The last chunk can pass the limit: with a limit of 20000, two full reads give 32768 bytes, of
  // which 20000 are kept.
  if (body.size() > limit) body.resize(limit);
  return body;
}

}  // namespace vireo::gtk
