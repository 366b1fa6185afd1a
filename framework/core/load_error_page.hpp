// The page a window shows in place of a site that could not be reached: which failed loads get it,
// and its document. The page is self-contained: no resources, no rights, no native command.
#pragma once

#include <string>
#include <string_view>

namespace vireo {

// What a failed top-level load was, as far as the window's answer depends on it.
enum class LoadFailureKind {
  Cancelled,    // stopped by the user or replaced by another load
  HandedOver,   // not shown by design: a download, a content type or address the view does not
                // show, content a plug-in takes over
  Unreachable,  // the network, the name lookup, TLS or the server failed
};

// Whether the window shows the error page (and tries again by itself) for this failure of a load of
// `address`: only when an http or https site was unreachable. Failures of the application's own
// pages and of other schemes keep the web view's own answer.
bool shows_load_error_page(LoadFailureKind kind, std::string_view address);

// The error page's HTML for `address` that failed with `reason` (the web view's error text); both
// are shown as text. Its "Try again" button loads `address` again in place of the page.
std::string render_load_error_page(std::string_view address, std::string_view reason);

}  // namespace vireo
