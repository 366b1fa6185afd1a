#include "new_window_navigation.hpp"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "opener/opener_launch.hpp"
#include "vireo/opener_scope.hpp"

namespace vireo::gtk {
namespace {

constexpr char kOpenerName[] = "opener";

// Whether the opener may open `address` for a call that names no program: only when the opener is
// part of the application, and then by its global scope in the access table (deny entries first).
bool opener_admits(const Application::State& app, std::string_view address) {
  if (app.find_plugin(kOpenerName) == nullptr) return false;
  const CallScopes scopes = app.call_scopes(kOpenerName, std::nullopt);
  const auto scope = opener::read_opener_scope(scopes.global_allowed, scopes.global_denied);
  return scope && opener::scope_admits(*scope, {opener::ScopeEntry::Target::Url, address, std::nullopt});
}

void open_in_default_browser(std::string address) {
  opener::open_with_default_handler(address, [address](std::optional<std::string> error) {
    if (error) std::fprintf(stderr, "the link %s was not opened: %s\n", address.c_str(), error->c_str());
  });
}

// The address of a navigation that the user started and that a browser could open from its address
// alone: a form sent with POST carries a body that no address holds, so it opens nothing.
std::optional<std::string> user_address(WebKitNavigationAction* action) {
  if (!webkit_navigation_action_is_user_gesture(action)) return std::nullopt;
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* method = webkit_uri_request_get_http_method(request);
  if (method != nullptr && std::string_view(method) != "GET") return std::nullopt;
  const char* uri = webkit_uri_request_get_uri(request);
  if (uri == nullptr) return std::nullopt;
  return std::string(uri);
}

// WebKit asks for a new view for a target "_blank" link (any button) and for window.open. Its pop-up
// blocker stops window.open and "_blank" clicks without a user's gesture before this point; the
// gesture is tested here again all the same. Answering no view leaves window.open() returning null.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
  const auto& app = *static_cast<Application::State*>(data);
  if (auto address = user_address(action); address && opener_admits(app, *address)) {
    open_in_default_browser(std::move(*address));
  }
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

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  if (!asks_for_new_window(action)) return FALSE;
  auto address = user_address(action);
  if (!address || !opener_admits(*static_cast<Application::State*>(data), *address)) return FALSE;
  webkit_policy_decision_ignore(decision);
  open_in_default_browser(std::move(*address));
  return TRUE;
}

}  // namespace

void open_new_windows_in_default_browser(Application::State& app, WebKitWebView* view) {
  g_signal_connect(view, "create", G_CALLBACK(on_create), &app);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &app);
}

}  // namespace vireo::gtk
