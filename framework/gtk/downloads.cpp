// What WebKitGTK 2.50 does with a download's file, as measured (loopback server, a download into a
// folder of ours):
// - Unless "decide-destination" is handled, the file goes to GLib's download directory, or to the
//   home folder when none is set, under the server's suggested name (from which WebKit has already
//   stripped folder parts and leading dots).
// - At the destination WebKit first creates an empty file of the final name, writes the data into
//   "<name>.wkdownload" beside it, and at the end renames that over the empty file.
// - "allow-overwrite" is FALSE by default. With it FALSE and a file already at the destination, the
//   download fails ("File exists", WEBKIT_DOWNLOAD_ERROR_DESTINATION) and WebKit's clean-up after the
//   failure then deletes the destination: the user's existing file. That is how a second download of
//   the same name used to remove the first file (and a third, with the name free again, saved it).
// - A server that closes the connection before the Content-Length it announced is not a failure
//   for WebKit: "finished" comes without "failed", and the truncated file is renamed into place.
// - "created-destination" reports a file:// address, not a path.
// - webkit_download_cancel reports nothing at once: "failed" (cancelled), then "finished", come from a
//   later turn of the main loop, once the network process has answered. A program that quits while
//   a download runs (its window closed, or SIGTERM) hears of neither, and its download objects are
//   never freed: a clean-up left to them leaves the private folder behind.
// So WebKit never writes where a user's file may be: each download gets a fresh private folder in
// the download folder (PartialDownload), WebKit writes only inside it, and on a complete finish our
// code moves the file to the first free name without replacing anything. A failed, cancelled or
// truncated download has its private folder emptied and removed; nothing else is touched. Cancelling
// empties it at once, without waiting for WebKit's report, and so does the end of the main loop for
// every download still running (discard_unfinished_downloads).
#include "downloads.hpp"

#include <libsoup/soup.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/download_files.hpp"
#include "core/free_name.hpp"
#include "core/gobject_ptr.hpp"
#include "download_bar.hpp"
#include "user_activation.hpp"

namespace vireo::gtk {
namespace {

constexpr char kTrackingKey[] = "vireo-download-tracking";
constexpr char kTransferKey[] = "vireo-download-transfer";
constexpr char kRunningKey[] = "vireo-running-downloads";
// How many of a view's latest navigations are remembered to tie a download to the one it came from.
constexpr std::size_t kRememberedNavigations = 32;

// What a view's downloads are decided from.
//
// Measured with WebKitGTK 2.50: a link that answers with a redirect (302) to a file gets a second
// "decide-policy" navigation action for the address redirected to, flagged as a redirect and with
// the same user-gesture flag as the click; the download's request then carries that final address.
// So each hop is remembered with the flag, and the download takes the record of the last hop. The
// context menu's "Download Linked File" gets no "decide-policy" at all, neither for the link nor for
// a redirect it meets, and its download's request carries the link's own address.
struct ViewTracking {
  struct Navigation {
    std::string uri;
    bool user_gesture = false;
    std::uint64_t order = 0;
  };
  std::deque<Navigation> navigations;
  std::uint64_t next_order = 0;
  // The link, image and media addresses of the context menu the user opened last: its "Download
  // Linked File", "Save Image As" and the like download one of them. Navigations from `menu_order`
  // on came after that menu was opened.
  std::vector<std::string> menu_targets;
  std::uint64_t menu_order = 0;
  // Downloads that no user action started: one is allowed per page load, and a load renews the
  // allowance only when the user acted since it was last renewed, so that a page that reloads
  // itself gets no new one. `renewed_at` and `user_download_at` are counts of the user's inputs
  // (UserActivation::inputs).
  int unasked_left = 1;
  std::uint64_t renewed_at = 0;
  int refused = 0;
  GObjectPtr<GtkWidget> refused_line;
  // The input that the latest gesture-flagged download was the user's for: WebKit flags every
  // download one click starts (and those of its timers), so one input gives one such download.
  std::optional<std::uint64_t> user_download_at;

  enum class Cause { Page, Gesture, Menu };

  // What started the download of `uri`: the user-gesture flag of the latest navigation that asked
  // for it, or the user's choice in the context menu. A navigation to the address made after the
  // menu was opened is what the download came from; one made before it (a hop of a redirect that
  // was never downloaded, say, or a page's unasked visit) is not, so that neither a page's earlier
  // visit takes the menu's download from the user nor a menu the user closed lends a later unasked
  // download its choice. Each record serves one download.
  Cause take_cause(const std::string& uri) {
    const auto record = std::find_if(navigations.rbegin(), navigations.rend(),
                                     [&](const Navigation& navigation) { return navigation.uri == uri; });
    const bool navigated_since_menu = record != navigations.rend() && record->order >= menu_order;
    if (!navigated_since_menu && std::ranges::find(menu_targets, uri) != menu_targets.end()) {
      menu_targets.clear();
      return Cause::Menu;
    }
    if (record == navigations.rend()) return Cause::Page;
    const bool gesture = record->user_gesture;
    navigations.erase(std::next(record).base());
    return gesture ? Cause::Gesture : Cause::Page;
  }

  // Whether the download goes ahead as the user's; `inputs` is the view's count of the user's inputs.
  bool users(Cause cause, std::uint64_t inputs) {
    if (cause == Cause::Menu) return true;
    if (cause == Cause::Page || user_download_at == inputs) return false;
    user_download_at = inputs;
    return true;
  }
};

std::uint64_t inputs_of(WebKitWebView* view) {
  const UserActivation* activation = UserActivation::of(view);
  return activation != nullptr ? activation->inputs() : 0;
}

ViewTracking* tracking_of(WebKitWebView* view) {
  return kept_with<ViewTracking>(view, kTrackingKey);
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri == nullptr) return FALSE;
  auto* tracking = static_cast<ViewTracking*>(data);
  auto& navigations = tracking->navigations;
  navigations.push_back(
      {uri, webkit_navigation_action_is_user_gesture(action) != FALSE, tracking->next_order++});
  if (navigations.size() > kRememberedNavigations) navigations.pop_front();
  return FALSE;
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult* hit,
                         gpointer data) {
  auto* tracking = static_cast<ViewTracking*>(data);
  tracking->menu_order = tracking->next_order;
  auto& targets = tracking->menu_targets;
  targets.clear();
  for (const char* uri : {webkit_hit_test_result_get_link_uri(hit), webkit_hit_test_result_get_image_uri(hit),
                          webkit_hit_test_result_get_media_uri(hit)}) {
    if (uri != nullptr) targets.emplace_back(uri);
  }
  return FALSE;
}

// A new document the user asked for, by any input since the last renewal, starts a new allowance,
// and its refusals get a line of their own. A load the page started itself (a reload, a refresh,
// a script's navigation) with no input since keeps the allowance and the line as they are.
void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto* tracking = static_cast<ViewTracking*>(data);
  const std::uint64_t inputs = inputs_of(view);
  if (inputs == tracking->renewed_at) return;
  tracking->renewed_at = inputs;
  tracking->unasked_left = 1;
  tracking->refused = 0;
  tracking->refused_line = {};
}

std::string site_of(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  if (uri != nullptr) {
    if (GUriPtr parsed{g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr)}) {
      if (const char* host = g_uri_get_host(parsed.get()); host != nullptr && *host != '\0') return host;
    }
  }
  return "This page";
}

std::string refused_text(const std::string& site, int count) {
  return site + " tried to download " + std::to_string(count) + (count == 1 ? " more file" : " more files") +
         " without being asked. " + (count == 1 ? "It was" : "They were") + " not downloaded.";
}

gboolean on_refused_destination(WebKitDownload* download, gchar*, gpointer) {
  webkit_download_cancel(download);
  return TRUE;
}

// Stops the download before anything is written. Its "decide-destination" is handled as well, so
// that WebKit never picks a place of its own for it.
void refuse(WebKitDownload* download) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_refused_destination), nullptr);
  webkit_download_cancel(download);
}

std::optional<std::uint64_t> expected_length(WebKitDownload* download) {
  WebKitURIResponse* response = webkit_download_get_response(download);
  if (response == nullptr) return std::nullopt;
  const guint64 length = webkit_uri_response_get_content_length(response);
  if (length == 0) return std::nullopt;
  return length;
}

// The Content-Length counts the bytes as sent; with a content coding the received bytes differ.
bool length_counts_received_bytes(WebKitDownload* download) {
  WebKitURIResponse* response = webkit_download_get_response(download);
  SoupMessageHeaders* headers = response ? webkit_uri_response_get_http_headers(response) : nullptr;
  const char* coding = headers ? soup_message_headers_get_one(headers, "Content-Encoding") : nullptr;
  return coding == nullptr || g_ascii_strcasecmp(coding, "identity") == 0;
}

std::string first_name(WebKitDownload* download) {
  if (WebKitURIResponse* response = webkit_download_get_response(download)) {
    if (const char* name = webkit_uri_response_get_suggested_filename(response))
      return single_file_name(name);
  }
  const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
  GCharPtr base(g_path_get_basename(uri != nullptr ? uri : ""));
  return single_file_name(base.get());
}

class Transfer;

// The transfers of a web context that have not ended, for the end of the main loop. Shared by the
// context and each transfer, since WebKit may keep a download past its context.
using RunningTransfers = std::set<Transfer*>;

// One download that goes ahead: its private file, its line in the bar, and how it ended. Owned by
// the WebKitDownload, so that its signal handlers never outlive it.
class Transfer {
 public:
  Transfer(WebKitDownload* download, GObjectPtr<GtkWidget> line, std::shared_ptr<RunningTransfers> running)
      : download_(download), line_(std::move(line)), running_(std::move(running)) {
    running_->insert(this);
    signals_.connect(download, "decide-destination", &Transfer::on_decide_destination, this);
    signals_.connect(download, "received-data", &Transfer::on_received_data, this);
    signals_.connect(download, "failed", &Transfer::on_failed, this);
    signals_.connect(download, "finished", &Transfer::on_finished, this);
    // The line keeps the download while it runs, for its Cancel button (pressed, or the line gone
    // with its window); that ends with the download.
    auto kept = GObjectPtr<WebKitDownload>::retain(download);
    line_view()->set_running([this, kept] { discard(); });
  }
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  ~Transfer() { running_->erase(this); }

  // Cancels the download and empties its private folder now: WebKit reports the cancel later, if
  // the program still runs by then.
  void discard() {
    if (!failure_) failure_ = "Cancelled";
    partial_.reset();
    running_->erase(this);
    webkit_download_cancel(download_);
  }

 private:
  DownloadLine* line_view() const { return download_line_of(line_.get()); }

  static gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer self) {
    auto* transfer = static_cast<Transfer*>(self);
    // Cancelled before WebKit asked where to write: nothing is made.
    if (transfer->failure_) {
      webkit_download_cancel(download);
      return TRUE;
    }
    const std::string folder =
        download_folder_for(g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD), g_get_home_dir());
    auto partial = PartialDownload::create(folder, suggested != nullptr ? suggested : "");
    if (!partial) {
      transfer->failure_ = "Failed: " + partial.error().debug;
      webkit_download_cancel(download);
      return TRUE;
    }
    transfer->partial_.emplace(std::move(partial).value());
    transfer->line_view()->set_name(single_file_name(suggested != nullptr ? suggested : ""));
    webkit_download_set_destination(download, transfer->partial_->path().c_str());
    return TRUE;
  }

  static void on_received_data(WebKitDownload* download, guint64, gpointer self) {
    static_cast<Transfer*>(self)->line_view()->set_progress(
        webkit_download_get_received_data_length(download), expected_length(download));
  }

  static void on_failed(WebKitDownload*, GError* error, gpointer self) {
    auto* transfer = static_cast<Transfer*>(self);
    if (transfer->failure_) return;
    if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) {
      transfer->failure_ = "Cancelled";
    } else {
      transfer->failure_ = std::string("Failed: ") + error->message;
    }
  }

  static void on_finished(WebKitDownload* download, gpointer self) {
    auto* transfer = static_cast<Transfer*>(self);
    const guint64 received = webkit_download_get_received_data_length(download);
    const auto expected = expected_length(download);
    if (!transfer->failure_ && expected && received < *expected && length_counts_received_bytes(download)) {
      GCharPtr got(g_format_size(received));
      GCharPtr whole(g_format_size(*expected));
      transfer->failure_ = std::string("Failed: the server stopped sending after ") + got.get() + " of " +
                           whole.get() + ". Nothing was saved.";
    }
    if (!transfer->failure_ && transfer->partial_) {
      auto saved = transfer->partial_->publish();
      if (saved) {
        transfer->line_view()->set_saved(saved.value());
      } else {
        transfer->failure_ = "Failed: " + saved.error().debug;
      }
    }
    if (!transfer->failure_ && !transfer->partial_) transfer->failure_ = "Failed: nothing was received";
    transfer->partial_.reset();
    transfer->running_->erase(transfer);
    if (transfer->failure_) transfer->line_view()->set_failed(*transfer->failure_);
  }

  WebKitDownload* download_;  // owns this object
  GObjectPtr<GtkWidget> line_;
  std::shared_ptr<RunningTransfers> running_;
  std::optional<PartialDownload> partial_;
  std::optional<std::string> failure_;
  SignalConnections signals_;
};

void show_refused(WebKitWebView* view, ViewTracking& tracking, DownloadBar& bar) {
  ++tracking.refused;
  const std::string text = refused_text(site_of(view), tracking.refused);
  // A line the user dismissed is not brought back: later refusals get a new one.
  if (!tracking.refused_line || gtk_widget_get_parent(tracking.refused_line.get()) == nullptr) {
    tracking.refused_line = bar.add_line(text);
  }
  if (tracking.refused_line) download_line_of(tracking.refused_line.get())->set_message(text);
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  // A download with no web view, or a view without a bar, would be shown nowhere: it does not run.
  WebKitWebView* view = webkit_download_get_web_view(download);
  DownloadBar* bar = view != nullptr ? download_bar_of(view) : nullptr;
  ViewTracking* tracking = view != nullptr ? tracking_of(view) : nullptr;
  if (bar == nullptr || tracking == nullptr) {
    refuse(download);
    return;
  }
  const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
  const auto cause = tracking->take_cause(uri != nullptr ? uri : "");
  if (!tracking->users(cause, inputs_of(view))) {
    if (tracking->unasked_left == 0) {
      refuse(download);
      show_refused(view, *tracking, *bar);
      return;
    }
    --tracking->unasked_left;
  }
  auto line = bar->add_line(first_name(download));
  if (!line) {
    refuse(download);
    return;
  }
  const auto& running = *static_cast<std::shared_ptr<RunningTransfers>*>(data);
  keep_with(download, kTransferKey, std::make_unique<Transfer>(download, std::move(line), running));
}

}  // namespace

void attach_downloads(WebKitWebContext* context) {
  auto* running =
      keep_with(context, kRunningKey,
                std::make_unique<std::shared_ptr<RunningTransfers>>(std::make_shared<RunningTransfers>()));
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), running);
}

void discard_unfinished_downloads(WebKitWebContext* context) {
  auto* running = kept_with<std::shared_ptr<RunningTransfers>>(context, kRunningKey);
  if (running == nullptr) return;
  // Each one leaves the set as it is discarded.
  while (!(*running)->empty()) (*(*running)->begin())->discard();
}

void attach_download_tracking(WebKitWebView* view) {
  auto* tracking = keep_with(view, kTrackingKey, std::make_unique<ViewTracking>());
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), tracking);
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), tracking);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), tracking);
}

}  // namespace vireo::gtk
