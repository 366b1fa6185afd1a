// Where a web view's navigation may go: the addresses the view shows itself, and those it never
// shows but may hand to another program. Portable, so that the table is unit-tested.
#pragma once

#include <string_view>

namespace vireo {

enum class NavigationTarget {
  Shown,    // the view loads it: a web site, the application's own pages, or what frames use
  Outside,  // the view cannot show it; the desktop may open it when the user asked and the opener allows
  Refused,  // never loaded and never handed on: the IPC endpoint, WebKit's PDF viewer, about: pages
            // other than the two frames use, a text that is no address
};

// Decides by the address's scheme (case-insensitive): http, https and the application's own scheme
// "vireo" are shown, as are about:blank, about:srcdoc, data: and blob: (frames and their documents
// use them); "ipc" is the command bridge's transport and never a page; "webkit-pdfjs-viewer" is
// WebKit's PDF viewer, which WebKit loads into a PDF document's frame without asking, and a page's
// own navigation there would start a load that never ends. Any other scheme (mailto:, tel:, ssh:, file:, a
// custom one) is Outside.
NavigationTarget navigation_target(std::string_view address);

}  // namespace vireo
