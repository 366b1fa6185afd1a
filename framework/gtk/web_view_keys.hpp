// The browser keys of every window: F5 and Ctrl+R reload, Shift+F5 and Ctrl+Shift+R reload without
// the cache, Alt+Left and Alt+Right go back and forward. The page has each key first and keeps it
// with preventDefault.
#pragma once

#include <webkit2/webkit2.h>

namespace vireo::gtk {

// Attaches the keys to `view` for its whole life. Main thread.
void attach_web_view_keys(WebKitWebView* view);

}  // namespace vireo::gtk
