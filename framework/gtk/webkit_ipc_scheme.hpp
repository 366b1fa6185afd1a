// The transport of command calls: the "ipc" URI scheme. Each request is tested from its method,
// address and headers (the body is read only once the call is admitted), then dispatched; the
// answer finishes the request. Requests are kept per web view and let go when the view starts a new
// load or is destroyed, because WebKit reports neither to the scheme handler.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>

#include "app_state.hpp"
#include "core/gobject_ptr.hpp"
#include "core/ipc_admission.hpp"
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
  // Starts serving calls from `view`, which sends them as `identity`. Main thread.
  void add_web_view(WebKitWebView* view, WebviewHandle identity);

 private:
  struct ViewEntry {
    WebviewHandle identity;
    std::map<std::uint64_t, GObjectPtr<WebKitURISchemeRequest>> pending;
    // Dropped calls stay unanswered, oldest first; past kMaxDroppedCalls the oldest is let go with
    // a load error, so that a page cannot pile up unanswered requests (and their bodies) in WebKit.
    std::deque<std::uint64_t> dropped;
    unsigned reported_drops = 0;  // lines written for this page, up to kMaxReportedDrops
  };
  // What the scheme handler and late answers hold: it outlives the transport and tells them whether
  // the transport is still there.
  struct Liveness {
    IpcTransport* transport;
  };

  static void on_request(WebKitURISchemeRequest* request, gpointer self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static void on_view_destroyed(gpointer self, GObject* view);

  void handle(WebKitURISchemeRequest* request);
  // Finishes the pending request `id` of `view` with `reply`; nothing when it was let go meanwhile.
  void finish(WebKitWebView* view, std::uint64_t id, const SchemeResponse& response);
  void keep_dropped(ViewEntry& entry, std::uint64_t id, const CallDropped& dropped);

  Application::State& app_;
  std::shared_ptr<Liveness> liveness_;
  std::map<WebKitWebView*, ViewEntry> views_;
  std::uint64_t next_request_id_ = 1;
};

}  // namespace vireo::gtk
