/*
 * Turns a SchemeResponse into WebKit's answer to a scheme request. The body's vector is moved into
 * a GBytes without a copy, read through a memory input stream whose length is the body's size, and
 * the status and headers are set before the request is finished.
 */
#include "scheme_answer.hpp"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <memory>
#include <utility>
#include <vector>

#include "core/gobject_ptr.hpp"

namespace vireo::gtk {
namespace {

// Hands the body's bytes to GLib without copying them.
GBytesPtr bytes_taking(std::vector<std::uint8_t> body) {
  // On the heap, so its data pointer stays valid until GLib frees the bytes.
  auto owned = std::make_unique<std::vector<std::uint8_t>>(std::move(body));
  const auto* data = owned->data();
  const auto size = owned->size();
  return GBytesPtr(g_bytes_new_with_free_func(
      data, size,
      [](gpointer vector) {
        // Runs when the last reference to the bytes goes, deleting the vector.
        const std::unique_ptr<std::vector<std::uint8_t>> owner(
            static_cast<std::vector<std::uint8_t>*>(vector));
      },
      owned.release()));
}

}  // namespace

void finish_scheme_request(WebKitURISchemeRequest* request, SchemeResponse response) {
  // Taken before the body is moved out below.
  const auto length = static_cast<gint64>(response.body.size());
  GBytesPtr bytes = bytes_taking(std::move(response.body));
  auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  auto answer =
      GObjectPtr<WebKitURISchemeResponse>::adopt(webkit_uri_scheme_response_new(stream.get(), length));
  webkit_uri_scheme_response_set_status(answer.get(), static_cast<guint>(response.status), nullptr);

  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : response.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
    // Names compared without case; with several Content-Type headers the last one sets the
    // response's type.
    if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0) {
      webkit_uri_scheme_response_set_content_type(answer.get(), value.c_str());
    }
  }
  webkit_uri_scheme_response_set_http_headers(answer.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, answer.get());
}

}  // namespace vireo::gtk
