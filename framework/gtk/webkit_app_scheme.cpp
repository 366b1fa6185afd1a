#include "webkit_app_scheme.hpp"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <string>
#include <utility>

#include "vireo/app.hpp"
#include "vireo/asset_serving.hpp"

namespace vireo {
namespace {

constexpr char kScheme[] = "vireo";

template <class T>
struct UnrefDeleter {
  void operator()(T* object) const { g_object_unref(object); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, UnrefDeleter<T>>;

struct GBytesDeleter {
  void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};

// What the context keeps for the scheme's handler.
struct SchemeState {
  std::shared_ptr<const AssetSource> assets;
};

// One request in flight: filled in on a worker thread, read back on the main thread once the task
// completes.
struct PendingRequest {
  std::shared_ptr<const AssetSource> assets;
  std::string uri;
  SchemeResponse response;
};

GBytes* bytes_taking(std::vector<std::uint8_t> body) {
  auto owned = std::make_unique<std::vector<std::uint8_t>>(std::move(body));
  const auto* data = owned->data();
  const auto size = owned->size();
  return g_bytes_new_with_free_func(
      data, size,
      [](gpointer vector) {
        const std::unique_ptr<std::vector<std::uint8_t>> owner(
            static_cast<std::vector<std::uint8_t>*>(vector));
      },
      owned.release());
}

void finish_request(WebKitURISchemeRequest* request, SchemeResponse response) {
  const auto length = static_cast<gint64>(response.body.size());
  std::unique_ptr<GBytes, GBytesDeleter> bytes(bytes_taking(std::move(response.body)));
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  GObjectPtr<WebKitURISchemeResponse> answer(webkit_uri_scheme_response_new(stream.get(), length));
  webkit_uri_scheme_response_set_status(answer.get(), static_cast<guint>(response.status), nullptr);

  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : response.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
    // WebKit takes the type it renders with from here; the header map is what the page's script sees.
    if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0) {
      webkit_uri_scheme_response_set_content_type(answer.get(), value.c_str());
    }
  }
  webkit_uri_scheme_response_set_http_headers(answer.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, answer.get());
}

void serve_on_worker(GTask* task, gpointer, gpointer task_data, GCancellable*) {
  auto* pending = static_cast<PendingRequest*>(task_data);
  pending->response = serve_app_asset(*pending->assets, pending->uri, kAppOrigin);
  g_task_return_boolean(task, TRUE);
}

void finish_on_main(GObject* source, GAsyncResult* result, gpointer) {
  auto* task = G_TASK(result);
  auto* pending = static_cast<PendingRequest*>(g_task_get_task_data(task));
  finish_request(WEBKIT_URI_SCHEME_REQUEST(source), std::move(pending->response));
}

void handle_request(WebKitURISchemeRequest* request, gpointer user_data) {
  const auto* state = static_cast<const SchemeState*>(user_data);
  auto pending = std::make_unique<PendingRequest>(
      PendingRequest{state->assets, webkit_uri_scheme_request_get_uri(request), {}});
  // The task holds a reference to the request until the answer is given on this (the main) thread.
  GObjectPtr<GTask> task(g_task_new(request, nullptr, finish_on_main, nullptr));
  g_task_set_task_data(task.get(), pending.release(), [](gpointer data) {
    const std::unique_ptr<PendingRequest> owner(static_cast<PendingRequest*>(data));
  });
  g_task_run_in_thread(task.get(), serve_on_worker);
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, std::shared_ptr<const AssetSource> assets) {
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);

  auto state = std::make_unique<SchemeState>(SchemeState{std::move(assets)});
  webkit_web_context_register_uri_scheme(
      context, kScheme, handle_request, state.release(),
      [](gpointer data) { const std::unique_ptr<SchemeState> owner(static_cast<SchemeState*>(data)); });
}

}  // namespace vireo
