#include "load_recovery.hpp"

#include <gio/gio.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/gobject_ptr.hpp"
#include "core/load_error_page.hpp"
#include "core/retry_backoff.hpp"
#include "user_activation.hpp"

namespace vireo::gtk {
namespace {

// WebKit reports a failed load with its own error domains and with those of GIO, libsoup and TLS
// (a refused connection arrives as G_IO_ERROR_CONNECTION_REFUSED, a failed name lookup in
// G_RESOLVER_ERROR). Only the failures below are not about reaching the site.
LoadFailureKind classify(const GError* error) {
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
      g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    return LoadFailureKind::Cancelled;
  }
  // A download (the load turns into one: FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE), a content type
  // or address the view does not show, a restricted port, content a plug-in takes over.
  if (error->domain == WEBKIT_POLICY_ERROR || error->domain == WEBKIT_DOWNLOAD_ERROR ||
      g_error_matches(error, WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD)) {
    return LoadFailureKind::HandedOver;
  }
  return LoadFailureKind::Unreachable;
}

// The state of one web view. WebKit runs at most one top-level load at a time: a new one cancels
// the one before. The retries keep it so: a retry starts only while the error page is shown and no
// other load has started since. A load of a site that has not committed by the deadline (a server
// that takes the connection and never answers) is stopped and gets the error page too: WebKit itself
// waits for such a server for ten minutes and more, with nothing on screen.
class LoadRecovery {
 public:
  explicit LoadRecovery(WebKitWebView* view) : view_(view) {
    signals_.connect(view, "load-failed", &LoadRecovery::on_load_failed, this);
    signals_.connect(view, "load-changed", &LoadRecovery::on_load_changed, this);
    signals_.connect(view, "destroy", &LoadRecovery::on_destroy, this);
  }
  LoadRecovery(const LoadRecovery&) = delete;
  LoadRecovery& operator=(const LoadRecovery&) = delete;
  ~LoadRecovery() { stop(); }

 private:
  enum class Phase {
    Idle,         // the site (or whatever the user went to) is shown or loading
    PagePending,  // the error page was asked for; its load has not started yet
    PageLoading,  // the error page is loading
    PageShown,    // the error page is shown; a retry is due
  };

  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self) {
    return static_cast<LoadRecovery*>(self)->load_failed(uri, error);
  }
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    static_cast<LoadRecovery*>(self)->load_changed(event);
  }
  static void on_network_changed(GNetworkMonitor*, gboolean available, gpointer self) {
    static_cast<LoadRecovery*>(self)->network_changed(available != FALSE);
  }
  static void on_destroy(GtkWidget*, gpointer self) { static_cast<LoadRecovery*>(self)->stop(); }
  static gboolean on_retry_due(gpointer self) {
    auto* recovery = static_cast<LoadRecovery*>(self);
    recovery->timer_ = 0;
    recovery->retry();
    return G_SOURCE_REMOVE;
  }
  static gboolean on_deadline(gpointer self) {
    auto* recovery = static_cast<LoadRecovery*>(self);
    recovery->deadline_ = 0;
    recovery->timed_out_ = true;
    // WebKit answers with load-failed (cancelled), which load_failed turns into the error page.
    webkit_web_view_stop_loading(recovery->view_);
    return G_SOURCE_REMOVE;
  }

  gboolean load_failed(const gchar* uri, const GError* error) {
    cancel_deadline();
    failed_ = true;
    LoadFailureKind kind = classify(error);
    const bool no_answer = std::exchange(timed_out_, false) && kind == LoadFailureKind::Cancelled;
    if (no_answer) kind = LoadFailureKind::Unreachable;
    if (!shows_load_error_page(kind, uri)) {
      // Another kind of address failed (the application's own pages, a file): not the site the
      // error page stands for, so nothing more to retry.
      if (kind == LoadFailureKind::Unreachable) retries_.forget();
      return FALSE;  // WebKit's own answer
    }
    retries_.failed(uri);
    enter(Phase::PagePending);
    const std::string reason = no_answer ? std::string(kNoAnswerReason) : std::string(error->message);
    webkit_web_view_load_alternate_html(view_, render_load_error_page(uri, reason).c_str(), uri, nullptr);
    return TRUE;
  }

  void load_changed(WebKitLoadEvent event) {
    if (event == WEBKIT_LOAD_STARTED) {
      if (phase_ == Phase::PagePending) {
        enter(Phase::PageLoading);
        return;
      }
      // A retry, the page's "Try again", a reload key or a navigation of the user's: one load in
      // flight, and no retry of ours while it runs.
      cancel_timer();
      enter(Phase::Idle);
      failed_ = false;
      start_deadline();
      return;
    }
    if (event == WEBKIT_LOAD_COMMITTED) cancel_deadline();
    if (event != WEBKIT_LOAD_FINISHED) return;
    cancel_deadline();
    const auto& address = retries_.address();
    if (phase_ == Phase::PageLoading && address == current_address()) {
      enter(Phase::PageShown);
      schedule_retry();
    } else if (phase_ == Phase::PageLoading) {
      // Another load replaced the error page before it started, and this was that load.
      enter(Phase::Idle);
      load_changed(event);
    } else if (phase_ == Phase::Idle && !failed_) {
      // Loaded: nothing more to try.
      retries_.succeeded();
    } else if (phase_ == Phase::Idle && address) {
      // A load started from the error page ended without a page of its own (it was cancelled, or
      // turned into a download): the error page still stands, so keep trying.
      enter(Phase::PageShown);
      schedule_retry();
    }
  }

  std::optional<std::string> current_address() const {
    const gchar* uri = webkit_web_view_get_uri(view_);
    return uri != nullptr ? std::optional<std::string>(uri) : std::nullopt;
  }

  // GNetworkMonitor reports every change of the system's routes (a VPN, a container's bridge, a
  // Wi-Fi roaming), mostly with the network available all along. Only its return from unavailable
  // is worth an attempt at once, and that attempt takes the place of the one the schedule has due
  // (ViewRetries), so that a flapping network cannot make a failing site be asked every moment.
  void network_changed(bool available) {
    if (phase_ != Phase::PageShown) return;
    if (retries_.network_changed(available, ViewRetries::Clock::now())) retry();
  }

  void schedule_retry() {
    cancel_timer();
    // Any input of the user's since the last schedule (Try again, a reload key, a click) starts it over.
    if (const auto* activation = UserActivation::of(view_);
        activation != nullptr && activation->inputs() != inputs_seen_) {
      inputs_seen_ = activation->inputs();
      retries_.user_acted();
    }
    const auto now = ViewRetries::Clock::now();
    auto delay = retries_.next_delay(now);
    // The network may have come back while the last attempt ran: that is its return as well.
    if (network_monitor_ &&
        retries_.network_changed(g_network_monitor_get_network_available(network_monitor_.get()) != FALSE,
                                 now)) {
      delay = {};
    }
    timer_ = g_timeout_add(static_cast<guint>(delay.count()), &LoadRecovery::on_retry_due, this);
  }

  // Only for a site's address: the error page stands for nothing else.
  void start_deadline() {
    cancel_deadline();
    timed_out_ = false;
    const auto address = current_address();
    if (!address || !shows_load_error_page(LoadFailureKind::Unreachable, *address)) return;
    deadline_ = g_timeout_add_seconds(static_cast<guint>(kLoadCommitDeadline.count()),
                                      &LoadRecovery::on_deadline, this);
  }

  void cancel_deadline() {
    if (deadline_ != 0) g_source_remove(deadline_);
    deadline_ = 0;
  }

  void retry() {
    if (phase_ != Phase::PageShown) return;
    cancel_timer();
    // The view's address is still the failed one: a reload loads it again in place of the page.
    webkit_web_view_reload(view_);
  }

  void cancel_timer() {
    if (timer_ != 0) g_source_remove(timer_);
    timer_ = 0;
  }

  void stop() {
    cancel_timer();
    cancel_deadline();
    signals_.disconnect_all();
    enter(Phase::Idle);
  }

  // The network is watched only while the error page is shown: the one phase in which its return
  // starts a retry.
  void enter(Phase phase) {
    phase_ = phase;
    if (phase_ != Phase::PageShown) {
      network_signals_.disconnect_all();
      network_monitor_ = {};
    } else if (!network_monitor_) {
      network_monitor_ = GObjectPtr<GNetworkMonitor>::retain(g_network_monitor_get_default());
      network_signals_.connect(network_monitor_.get(), "network-changed", &LoadRecovery::on_network_changed,
                               this);
    }
  }

  WebKitWebView* view_;
  SignalConnections signals_;
  // While the error page is shown: the default network monitor and the handler of its changes
  // (declared after it, so disconnected before it is let go).
  GObjectPtr<GNetworkMonitor> network_monitor_;
  SignalConnections network_signals_;
  Phase phase_ = Phase::Idle;
  bool failed_ = false;     // the current load has failed
  bool timed_out_ = false;  // the current load was stopped at its deadline
  ViewRetries retries_;
  std::uint64_t inputs_seen_ = 0;  // the user's inputs when the last retry was scheduled
  guint timer_ = 0;
  guint deadline_ = 0;  // the current load's commit deadline
};

}  // namespace

void attach_load_recovery(WebKitWebView* view) {
  keep_with(view, "vireo-load-recovery", std::make_unique<LoadRecovery>(view));
}

}  // namespace vireo::gtk
