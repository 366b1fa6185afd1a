#include "webkit_ipc_scheme.hpp"

#include <libsoup/soup.h>

#include <cctype>

#include "main_thread.hpp"
#include "vireo/ipc_endpoint.hpp"

namespace vireo::gtk {
namespace {

HeaderMap read_headers(WebKitURISchemeRequest* request) {
  HeaderMap headers;
  SoupMessageHeaders* soup = webkit_uri_scheme_request_get_http_headers(request);
  if (soup == nullptr) return headers;
  soup_message_headers_foreach(
      soup,
      [](const char* name, const char* value, gpointer out) {
        std::string lower(name);
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        static_cast<HeaderMap*>(out)->emplace_back(std::move(lower), value);
      },
      &headers);
  return headers;
}

// Reads at most `limit` bytes of the request body. Only called for admitted calls: reading some
// bodies (Blobs) crashes WebKit, and those never pass the tests before this.
std::optional<std::vector<std::uint8_t>> read_body(WebKitURISchemeRequest* request, std::size_t limit) {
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
  if (body.size() > limit) body.resize(limit);
  return body;
}

void finish_request(WebKitURISchemeRequest* request, const SchemeResponse& answer) {
  GBytes* bytes = g_bytes_new(answer.body.data(), answer.body.size());
  auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(answer.body.size()));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status), nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : answer.headers)
    soup_message_headers_replace(headers, name.c_str(), value.c_str());
  if (const std::string* type = answer.header("Content-Type")) {
    webkit_uri_scheme_response_set_content_type(response, type->c_str());
  }
  soup_message_headers_replace(headers, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

}  // namespace

void IpcTransport::register_scheme(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, "ipc", &IpcTransport::on_request, this, nullptr);
}

void IpcTransport::add_web_view(WebKitWebView* view, WebviewHandle identity) {
  views_[view] = ViewEntry{std::move(identity), {}};
  g_signal_connect(view, "load-changed", G_CALLBACK(&IpcTransport::on_load_changed), this);
  g_object_weak_ref(G_OBJECT(view), &IpcTransport::on_view_destroyed, this);
}

void IpcTransport::on_request(WebKitURISchemeRequest* request, gpointer self) {
  static_cast<IpcTransport*>(self)->handle(request);
}

void IpcTransport::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  if (event != WEBKIT_LOAD_STARTED) return;
  auto& views = static_cast<IpcTransport*>(self)->views_;
  if (auto it = views.find(view); it != views.end()) it->second.pending.clear();
}

void IpcTransport::on_view_destroyed(gpointer self, GObject* view) {
  static_cast<IpcTransport*>(self)->views_.erase(reinterpret_cast<WebKitWebView*>(view));
}

void IpcTransport::handle(WebKitURISchemeRequest* request) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  auto entry = views_.find(view);
  // Every view is made by the framework and known here; a call from any other is not answered.
  if (entry == views_.end()) return;
  const std::uint64_t id = next_request_id_++;
  entry->second.pending.emplace(id, GObjectPtr<WebKitURISchemeRequest>::retain(request));

  const HeaderMap headers = read_headers(request);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  const char* path = webkit_uri_scheme_request_get_path(request);
  const IncomingRequest incoming{method ? method : "", path ? path : "", headers, entry->second.identity};
  const IpcEndpoint endpoint{app_.record.invoke_key, app_.record.origin_rules, *app_.record.access,
                             CommandHandlers{app_.record.plugins, app_.record.router.get()}, app_};
  // The body is read only for admitted calls: reading some bodies (Blobs) crashes WebKit.
  auto read = [request](std::size_t limit) -> std::optional<std::vector<std::uint8_t>> {
    return read_body(request, limit);
  };
  auto sink = [this, view, id](SchemeResponse response) {
    run_on_main_thread([this, view, id, response = std::move(response)] { finish(view, id, response); });
  };
  // A dropped call is never finished: it is let go with the view's next load or its destruction.
  handle_ipc_request(incoming, read, sink, endpoint);
}

void IpcTransport::finish(WebKitWebView* view, std::uint64_t id, const SchemeResponse& response) {
  auto entry = views_.find(view);
  if (entry == views_.end()) return;
  auto pending = entry->second.pending.find(id);
  if (pending == entry->second.pending.end()) return;
  GObjectPtr<WebKitURISchemeRequest> request = std::move(pending->second);
  entry->second.pending.erase(pending);
  finish_request(request.get(), response);
}

}  // namespace vireo::gtk
