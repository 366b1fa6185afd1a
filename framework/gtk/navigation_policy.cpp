/*
 * Judges each navigation action of a web view, top level and frames. Addresses that
 * navigation_target calls Shown go on to WebKit's default handling; any other is ignored, so the
 * page stays, and only then offered to the outside handler when the method, the handler and the
 * user's activation allow. One NavigationPolicy is kept with the view under kDataKey, where
 * hand_outside_navigations finds it to replace its handler. Every refusal goes to the view's
 * UserActivation, which limits how often it is logged.
 */
#include "navigation_policy.hpp"

#include <memory>
#include <string_view>
#include <utility>

#include "core/gobject_ptr.hpp"
#include "core/navigation_target.hpp"
#include "user_activation.hpp"

namespace vireo::gtk {
namespace {

constexpr char kDataKey[] = "vireo-navigation-policy";

class NavigationPolicy {
 public:
  explicit NavigationPolicy(WebKitWebView* view) : view_(view) {
    signals_.connect(view, "decide-policy", &NavigationPolicy::on_decide_policy, this);
  }

  void hand_outside(OutsideNavigations open) { outside_ = std::move(open); }

 private:
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self) {
    // FALSE leaves response and new-window decisions to other handlers and to WebKit's defaults.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    return static_cast<NavigationPolicy*>(self)->decide(
        decision, webkit_navigation_policy_decision_get_navigation_action(navigation));
  }

  gboolean decide(WebKitPolicyDecision* decision, WebKitNavigationAction* action) {
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(request);
    // A request without a URI is judged as the empty address.
    const std::string_view address = uri != nullptr ? uri : "";
    const NavigationTarget target = navigation_target(address);
    if (target == NavigationTarget::Shown) return FALSE;
    // Ignored before anything is opened, so the view never loads the address, whatever
    // open_outside then decides.
    webkit_policy_decision_ignore(decision);
    open_outside(target, action, address);
    return TRUE;
  }

  // A form sent with POST carries a body that no address holds: nothing to open elsewhere.
  void open_outside(NavigationTarget target, WebKitNavigationAction* action, std::string_view address) {
    UserActivation* activation = UserActivation::of(view_);
    // Without an attached UserActivation nothing is opened and nothing is reported.
    if (activation == nullptr) return;
    if (target != NavigationTarget::Outside) {
      return activation->report_refused(address, "the web view does not load such addresses");
    }
    const char* method = webkit_uri_request_get_http_method(webkit_navigation_action_get_request(action));
    if (method != nullptr && std::string_view(method) != "GET") {
      return activation->report_refused(address, "a form's data is not sent outside the web view");
    }
    if (!outside_) return activation->report_refused(address, "nothing here opens such addresses");
    // Checked only after the refusals above, so those never spend the activation; consume clears
    // it only when it grants, so one click opens at most one outside address.
    if (!activation->consume(webkit_navigation_action_is_user_gesture(action) != FALSE)) {
      return activation->report_refused(address, "the user did not click for it");
    }
    // False from the handler means it did not open the address; the activation is spent all the
    // same.
    if (!outside_(std::string(address))) {
      activation->report_refused(address, "no program may open it from the web view");
    }
  }

  WebKitWebView* view_;
  SignalConnections signals_;
  OutsideNavigations outside_;
};

// Null for a view the policy was never attached to, which makes hand_outside_navigations do
// nothing.
NavigationPolicy* policy_of(WebKitWebView* view) {
  return kept_with<NavigationPolicy>(view, kDataKey);
}

}  // namespace

void attach_navigation_policy(WebKitWebView* view) {
  keep_with(view, kDataKey, std::make_unique<NavigationPolicy>(view));
}

void hand_outside_navigations(WebKitWebView* view, OutsideNavigations open) {
  if (auto* policy = policy_of(view)) policy->hand_outside(std::move(open));
}

}  // namespace vireo::gtk
