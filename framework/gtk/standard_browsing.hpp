// What every web view does as a browser would: an error page, with retries, for a site that cannot
// be reached, the standard reload keys (the history keys come with the view's page scripts), and
// downloads that a page cannot start on its own more than once per load (downloads.hpp).
#pragma once

#include <webkit2/webkit2.h>

namespace vireo::gtk {

// Main thread; once per view, when it is created.
void attach_standard_browsing(WebKitWebView* view);

}  // namespace vireo::gtk
