// The reload keys of every window: F5 and Ctrl+R reload, Shift+F5 and Ctrl+Shift+R reload without
// the cache. The page has each key first and keeps it with preventDefault. (Alt+Left and Alt+Right
// go back and forward through a page script, the last of the view's scripts: see web_view.cpp.)
#pragma once

#include <webkit2/webkit2.h>

namespace vireo::gtk {

// Attaches the keys to `view` for its whole life. Main thread.
void attach_web_view_keys(WebKitWebView* view);

}  // namespace vireo::gtk
