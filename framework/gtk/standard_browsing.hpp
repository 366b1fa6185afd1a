// What every web view does as a browser would: the user's activation that a page's request to open
// something outside spends, navigations only to addresses the view shows (the user's clicks on others
// go to the desktop), an error page, with retries, for a site that cannot be reached or does not
// answer, the standard reload keys (the history keys come with the view's page scripts), and
// downloads that a page cannot start on its own more than once per load (downloads.hpp).
#pragma once

#include <webkit2/webkit2.h>

namespace vireo::gtk {

// Main thread; once per view, when it is created.
void attach_standard_browsing(WebKitWebView* view);

}  // namespace vireo::gtk
