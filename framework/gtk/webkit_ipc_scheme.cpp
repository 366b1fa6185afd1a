#include "webkit_ipc_scheme.hpp"

#include <libsoup/soup.h>

#include <cctype>
#include <chrono>

#include "core/ipc_endpoint.hpp"
#include "main_thread.hpp"
#include "scheme_answer.hpp"
#include "webkit_body_read.hpp"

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

}  // namespace

IpcTransport::IpcTransport(Application::State& app)
    : app_(app), liveness_(std::make_shared<Liveness>(Liveness{this})) {}

IpcTransport::~IpcTransport() {
  liveness_->transport = nullptr;
  for (auto& [view, entry] : views_)
    g_object_weak_unref(G_OBJECT(view), &IpcTransport::on_view_destroyed, this);
}

void IpcTransport::register_scheme(WebKitWebContext* context) {
  // The context may outlive the transport: the handler holds only a weak reference to it.
  auto* handle = std::make_unique<std::weak_ptr<Liveness>>(liveness_).release();
  webkit_web_context_register_uri_scheme(
      context, "ipc", &IpcTransport::on_request, handle, [](gpointer data) {
        const std::unique_ptr<std::weak_ptr<Liveness>> owner(static_cast<std::weak_ptr<Liveness>*>(data));
      });
}

void IpcTransport::add_web_view(WebKitWebView* view, WebviewHandle identity) {
  constexpr unsigned kDropReportCapacity = 16;
  constexpr auto kDropReportRefill = std::chrono::seconds(30);
  views_.emplace(view,
                 ViewEntry{std::move(identity),
                           {},
                           ReportBudget(kDropReportCapacity, kDropReportRefill, ReportBudget::Clock::now())});
  g_object_weak_ref(G_OBJECT(view), &IpcTransport::on_view_destroyed, this);
}

void IpcTransport::page_ended(std::uint64_t webview_id) {
  for (auto& entry : views_) {
    if (entry.second.identity->id == webview_id) entry.second.pending.clear();
  }
}

void IpcTransport::on_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto liveness = static_cast<std::weak_ptr<Liveness>*>(data)->lock();
  if (liveness && liveness->transport != nullptr) liveness->transport->handle(request);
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
  const ApplicationRecord& record = app_.core.record();
  const IpcEndpoint endpoint{record.invoke_key, record.origin_rules, *record.access,
                             CommandHandlers{record.router.get()}, app_.core};
  // Read only for admitted calls of local pages (see webkit_body_read.hpp).
  auto read = [request](std::size_t limit) -> std::optional<std::vector<std::uint8_t>> {
    return read_request_body(request, limit);
  };
  // An answer may come from another thread, and after the view or the transport has gone.
  auto sink = [liveness = std::weak_ptr<Liveness>(liveness_), view, id](SchemeResponse response) {
    run_on_main_thread([liveness, view, id, response = std::move(response)] {
      const auto alive = liveness.lock();
      if (alive && alive->transport != nullptr) alive->transport->finish(view, id, response);
    });
  };
  if (auto dropped = handle_ipc_request(incoming, read, sink, endpoint)) {
    drop_call(entry->second, id, *dropped);
  }
}

void IpcTransport::drop_call(ViewEntry& entry, std::uint64_t id, const CallDropped& dropped) {
  switch (entry.drop_reports.take(ReportBudget::Clock::now())) {
    case ReportBudget::Verdict::Report:
      report_dropped_call(dropped);
      break;
    case ReportBudget::Verdict::Notice:
      report_dropped_call(CallDropped{"further dropped IPC calls from this web view are not reported"});
      break;
    case ReportBudget::Verdict::Silent:
      break;
  }
  // Finishing the request is what makes WebKit let go of its body (measured: a 50 MB body is given
  // back within about a second of the finish; held, it stays until the page navigates away). The
  // page sees the same "Load failed" as for any failed load: nothing about the key.
  auto pending = entry.pending.find(id);
  if (pending == entry.pending.end()) return;
  GObjectPtr<WebKitURISchemeRequest> request = std::move(pending->second);
  entry.pending.erase(pending);
  GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "the request failed"));
  webkit_uri_scheme_request_finish_error(request.get(), error.get());
}

void IpcTransport::finish(WebKitWebView* view, std::uint64_t id, const SchemeResponse& response) {
  auto entry = views_.find(view);
  if (entry == views_.end()) return;
  auto pending = entry->second.pending.find(id);
  if (pending == entry->second.pending.end()) return;
  GObjectPtr<WebKitURISchemeRequest> request = std::move(pending->second);
  entry->second.pending.erase(pending);
  finish_scheme_request(request.get(), response);
}

}  // namespace vireo::gtk
