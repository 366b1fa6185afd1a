// The transport of command calls: the "ipc" URI scheme. Each request is tested from its method,
// address and headers (the body is read only once the call is admitted), then dispatched; the
// answer finishes the request. Requests are kept per web view and let go when the view's page ends
// (the application core says so when a new document replaces the page or the view is destroyed)
// or the view is finalised: WebKit tells the scheme handler of neither. A dropped call (one without
// this run's key) is finished at once with a plain load failure: WebKit keeps a request's whole body
// in this process until the request is finished, so holding dropped calls would let any page pile up
// memory here.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <map>
#include <memory>

#include "app_state.hpp"
#include "core/gobject_ptr.hpp"
#include "core/ipc_admission.hpp"
#include "core/report_budget.hpp"
#include "core/scheme_response.hpp"
#include "vireo/ipc.hpp"

namespace vireo::gtk {

class IpcTransport {
 public:
  explicit IpcTransport(Application::State& app);
  IpcTransport(const IpcTransport&) = delete;
  IpcTransport& operator=(const IpcTransport&) = delete;
  ~IpcTransport();

  // Registers the "ipc" scheme on the web context. Main thread.
  void register_scheme(WebKitWebContext* context);
  // Starts serving calls from `view`, which sends them as `identity`. Once per view. Main thread.
  void add_web_view(WebKitWebView* view, WebviewHandle identity);
  // The page in the web view `webview_id` has gone: its calls still in flight are let go
  // unanswered. Main thread.
  void page_ended(std::uint64_t webview_id);

 private:
  struct ViewEntry {
    WebviewHandle identity;
    std::map<std::uint64_t, GObjectPtr<WebKitURISchemeRequest>> pending;
    // The lines about dropped calls that this view may still write; kept across loads, so that a
    // page that reloads itself cannot flood standard error.
    ReportBudget drop_reports;
  };
  // What the scheme handler and late answers hold: it outlives the transport and tells them whether
  // the transport is still there.
  struct Liveness {
    IpcTransport* transport;
  };

  static void on_request(WebKitURISchemeRequest* request, gpointer self);
  static void on_view_destroyed(gpointer self, GObject* view);

  void handle(WebKitURISchemeRequest* request);
  // Finishes the pending request `id` of `view` with `reply`; nothing when it was let go meanwhile.
  void finish(WebKitWebView* view, std::uint64_t id, const SchemeResponse& response);
  // Reports a dropped call within the view's budget and finishes it with a load failure.
  void drop_call(ViewEntry& entry, std::uint64_t id, const CallDropped& dropped);

  Application::State& app_;
  std::shared_ptr<Liveness> liveness_;
  std::map<WebKitWebView*, ViewEntry> views_;
  std::uint64_t next_request_id_ = 1;
};

}  // namespace vireo::gtk
