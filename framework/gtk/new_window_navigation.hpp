// A user's request for a new window (a click on a target "_blank" link, a Ctrl, Shift or middle click
// on a link, window.open inside a click's handler) opens the address in the desktop's default
// browser, through the opener's launch and only where the opener's scope admits it. Decided from
// WebKit's own navigation and its user-gesture flag, never from a page's message: a page cannot open
// anything without the user's click. No page ever gets a window of its own. Main thread only.
#pragma once

#include <webkit2/webkit2.h>

#include "app_state.hpp"

namespace vireo::gtk {

// Connects the view's new-window handling; `app` outlives the view.
void open_new_windows_in_default_browser(Application::State& app, WebKitWebView* view);

}  // namespace vireo::gtk
