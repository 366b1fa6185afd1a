// The page a window shows in place of a site that could not be reached: which failed loads get it,
// and its document. The page is self-contained: no resources, no rights, no native command.
#pragma once

#include <chrono>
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

// How long a top-level load of a site may go on without committing (no answer from the server yet)
// before the window stops it and shows the error page, saying why with `kNoAnswerReason`.
inline constexpr std::chrono::seconds kLoadCommitDeadline{30};
inline constexpr std::string_view kNoAnswerReason = "The site took too long to answer.";

// Whether the window shows the error page (and tries again by itself) for this failure of a load of
// `address`: only when an http or https site was unreachable. Failures of the application's own
// pages and of other schemes keep the web view's own answer.
bool shows_load_error_page(LoadFailureKind kind, std::string_view address);

// The error page's HTML for `address` that failed with `reason` (the web view's error text); both
// are shown as text, the address cut to a readable length. Its "Try again" button loads the whole
// `address` again in place of the page.
std::string render_load_error_page(std::string_view address, std::string_view reason);

}  // namespace vireo
