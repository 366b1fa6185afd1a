// Downloads of every web view: where each file goes, that none replaces or removes a file already
// there, that each is shown in its window's downloads bar, and that a page does not fill the folder
// on its own. Decided here from WebKit's signals; pages and their API have no say. Main thread only.
#pragma once

#include <webkit2/webkit2.h>

namespace vireo::gtk {

// Takes charge of every download of `context`'s web views. Once, before any web view loads.
void attach_downloads(WebKitWebContext* context);

// Cancels every download of `context` that still runs and removes what it wrote, at once: called
// when the main loop has ended, since the process then exits without WebKit reporting their end.
void discard_unfinished_downloads(WebKitWebContext* context);

// Follows what in `view` leads to downloads: each navigation's user-gesture flag, the targets of the
// context menu the user opened, and the start of each page load. Once per view, when it is created.
void attach_download_tracking(WebKitWebView* view);

}  // namespace vireo::gtk
