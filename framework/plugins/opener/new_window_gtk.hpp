// The opener's GTK half for new windows (new_window_gtk.cpp): WebKitGTK's requests for a new window,
// and clicks on links the view cannot show, decided from the user's input. Main thread only.
#pragma once

#include "plugins/opener/opener_backend.hpp"

namespace vireo::opener {

// Hands `view`'s new-window requests to `requests` for the view's whole life.
void follow_new_windows(Webview& view, NewWindowRequests requests);

}  // namespace vireo::opener
