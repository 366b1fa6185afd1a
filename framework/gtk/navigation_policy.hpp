// Where a web view's navigations may go, of the top level and of frames: the addresses the view
// shows (core/navigation_target.hpp) load as usual. Any other address is never loaded, so the page
// stays where it is; when the user's click started the navigation, it is first offered to whoever
// opens addresses outside the view (the opener: "mailto:" and "tel:" go to the desktop's handler).
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace vireo::gtk {

// Called with an address the user asked for that the view cannot show; true when it was opened
// elsewhere.
using OutsideNavigations = std::function<bool(const std::string& address)>;

// Attaches the policy to `view` for its whole life; the view's UserActivation must be attached
// first. Main thread.
void attach_navigation_policy(WebKitWebView* view);

// Hands the user's navigations to addresses outside the view to `open`, in place of any handler
// before. Main thread.
void hand_outside_navigations(WebKitWebView* view, OutsideNavigations open);

}  // namespace vireo::gtk
