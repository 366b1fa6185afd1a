// What a web view does when a site cannot be reached or does not answer within the deadline: it
// shows the framework's error page in place of the site (the failed address stays the view's
// address, so reloading goes back to it) and loads the address again by itself at growing intervals
// of the view's one schedule (sooner when the network comes back, but never more often than the
// schedule), until a load succeeds or the user goes elsewhere.
#pragma once

#include <webkit2/webkit2.h>

namespace vireo::gtk {

// Attaches the behaviour to `view` for its whole life. Main thread.
void attach_load_recovery(WebKitWebView* view);

}  // namespace vireo::gtk
