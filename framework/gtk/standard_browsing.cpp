/*
 * Attaches the standard behaviours to one view.
 */
#include "standard_browsing.hpp"

#include "downloads.hpp"
#include "load_recovery.hpp"
#include "navigation_policy.hpp"
#include "user_activation.hpp"
#include "web_view_keys.hpp"

namespace vireo::gtk {

void attach_standard_browsing(WebKitWebView* view) {
  // First: the navigation policy needs the view's UserActivation already attached.
  UserActivation::attach(view);
  attach_navigation_policy(view);
  attach_load_recovery(view);
  attach_web_view_keys(view);
  attach_download_tracking(view);
}

}  // namespace vireo::gtk
