#include "standard_browsing.hpp"

#include "downloads.hpp"
#include "load_recovery.hpp"
#include "web_view_keys.hpp"

namespace vireo::gtk {

void attach_standard_browsing(WebKitWebView* view) {
  attach_load_recovery(view);
  attach_web_view_keys(view);
  attach_download_tracking(view);
}

}  // namespace vireo::gtk
