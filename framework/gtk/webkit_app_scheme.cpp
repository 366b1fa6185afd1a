#include "webkit_app_scheme.hpp"

#include <gio/gio.h>

#include <string>
#include <utility>

#include "core/asset_serving.hpp"
#include "core/gobject_ptr.hpp"
#include "scheme_answer.hpp"
#include "vireo/app.hpp"

namespace vireo {
namespace {

constexpr char kScheme[] = "vireo";

// What the context keeps for the scheme's handler.
struct SchemeState {
  std::shared_ptr<const AssetSource> assets;
};

// One request in flight. The worker fills in `response`; the main-thread completion owns the record
// and releases it, the WebKit request with it, on the main thread. The task itself has no source
// object and no task data to free: GLib may drop its last reference on the worker thread.
struct PendingRequest {
  GObjectPtr<WebKitURISchemeRequest> request;
  std::shared_ptr<const AssetSource> assets;
  std::string uri;
  SchemeResponse response;
};

void serve_on_worker(GTask* task, gpointer, gpointer task_data, GCancellable*) {
  auto* pending = static_cast<PendingRequest*>(task_data);
  pending->response = serve_app_asset(*pending->assets, pending->uri, kAppOrigin);
  g_task_return_boolean(task, TRUE);
}

void finish_on_main(GObject*, GAsyncResult*, gpointer data) {
  const std::unique_ptr<PendingRequest> pending(static_cast<PendingRequest*>(data));
  gtk::finish_scheme_request(pending->request.get(), std::move(pending->response));
}

void handle_request(WebKitURISchemeRequest* request, gpointer user_data) {
  const auto* state = static_cast<const SchemeState*>(user_data);
  auto* pending =
      std::make_unique<PendingRequest>(PendingRequest{GObjectPtr<WebKitURISchemeRequest>::retain(request),
                                                      state->assets,
                                                      webkit_uri_scheme_request_get_uri(request),
                                                      {}})
          .release();
  // GLib always calls the completion, on this (the main) thread's default context, once the worker
  // has returned; the worker only borrows the record.
  auto task = GObjectPtr<GTask>::adopt(g_task_new(nullptr, nullptr, finish_on_main, pending));
  g_task_set_task_data(task.get(), pending, nullptr);
  g_task_run_in_thread(task.get(), serve_on_worker);
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, std::shared_ptr<const AssetSource> assets) {
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
  // Only pages of the same scheme may frame or navigate to the application's own pages: a remote
  // site cannot load them into a frame of its own (where they would run with local rights, under
  // its clicks) or send the window to them. X-Frame-Options and frame-ancestors do nothing for a
  // custom scheme's answers in WebKitGTK; display isolation does.
  webkit_security_manager_register_uri_scheme_as_display_isolated(security, kScheme);

  auto state = std::make_unique<SchemeState>(SchemeState{std::move(assets)});
  webkit_web_context_register_uri_scheme(
      context, kScheme, handle_request, state.release(),
      [](gpointer data) { const std::unique_ptr<SchemeState> owner(static_cast<SchemeState*>(data)); });
}

}  // namespace vireo
