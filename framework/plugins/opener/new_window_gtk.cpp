// The opener's GTK half for new windows: a user's request for a new window (a click on a target
// "_blank" link, a Ctrl, Shift or middle click on a link, window.open inside a click's handler, the
// context menu's "Open Link in New Window" and its kin) and a click on a link the view cannot show
// ("mailto:", "tel:") are decided from WebKit's own navigation and the view's user activation, never
// from a page's message: each input of the user's opens at most one address, so a page cannot open
// anything without the user's click, nor many things with one. Main thread only.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/plugin_host.hpp"
#include "gtk/native.hpp"
#include "gtk/navigation_policy.hpp"
#include "gtk/user_activation.hpp"
#include "plugins/opener/new_window_gtk.hpp"

namespace vireo::opener {
namespace {

// The address of a navigation that a browser could open from its address alone: a form sent with
// POST carries a body that no address holds, so it opens nothing.
std::optional<std::string> openable_address(WebKitNavigationAction* action) {
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* method = webkit_uri_request_get_http_method(request);
  if (method != nullptr && std::string_view(method) != "GET") return std::nullopt;
  const char* uri = webkit_uri_request_get_uri(request);
  if (uri == nullptr) return std::nullopt;
  return std::string(uri);
}

// Whether the user asked for `address`: the request spends the view's user activation. A refusal is
// reported within the view's budget.
bool user_asked(WebKitWebView* view, WebKitNavigationAction* action, const std::string& address) {
  auto* activation = gtk::UserActivation::of(view);
  if (activation == nullptr) return false;
  if (activation->consume(webkit_navigation_action_is_user_gesture(action) != FALSE)) return true;
  activation->report_refused(address, "the user did not click for it");
  return false;
}

// WebKit asks for a new view for a target "_blank" link (any button), for window.open and for the
// context menu's new-window items. Its pop-up blocker stops window.open and "_blank" clicks without a
// user's gesture before this point; the view's activation decides the rest. Answering no view
// leaves window.open() returning null.
GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer data) {
  auto address = openable_address(action);
  if (address && user_asked(view, action, *address)) (*static_cast<NewWindowRequests*>(data))(*address);
  return nullptr;
}

// A link clicked with the middle button or with Ctrl, Shift or Meta held asks for a new window in a
// browser, but WebKit hands it over as a navigation of the clicking frame.
bool asks_for_new_window(WebKitNavigationAction* action) {
  if (webkit_navigation_action_get_navigation_type(action) != WEBKIT_NAVIGATION_TYPE_LINK_CLICKED)
    return false;
  constexpr guint kMiddleButton = 2;
  constexpr guint kNewWindowModifiers = GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_META_MASK;
  return webkit_navigation_action_get_mouse_button(action) == kMiddleButton ||
         (webkit_navigation_action_get_modifiers(action) & kNewWindowModifiers) != 0;
}

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  if (!asks_for_new_window(action) || !webkit_navigation_action_is_user_gesture(action)) return FALSE;
  auto address = openable_address(action);
  if (!address) return FALSE;
  // A new-window click that this input already spent its activation on stays where it is.
  if (user_asked(view, action, *address) && !(*static_cast<NewWindowRequests*>(data))(*address)) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace

void follow_new_windows(Webview& view, NewWindowRequests requests) {
  WebKitWebView* web_view = gtk::native_web_view(view);
  // Each connection owns a copy of the requests, freed when the handler goes with the view.
  const auto connect = [&](const char* signal, GCallback handler) {
    g_signal_connect_data(
        web_view, signal, handler, std::make_unique<NewWindowRequests>(requests).release(),
        [](gpointer data, GClosure*) {
          std::unique_ptr<NewWindowRequests>(static_cast<NewWindowRequests*>(data));
        },
        static_cast<GConnectFlags>(0));
  };
  connect("create", G_CALLBACK(on_create));
  connect("decide-policy", G_CALLBACK(on_decide_policy));
  // A user's click on a link the view cannot show opens it as a new window's address would be.
  gtk::hand_outside_navigations(web_view, std::move(requests));
}

}  // namespace vireo::opener
