// Finishing a web view's request on one of the framework's URI schemes with a SchemeResponse.
#pragma once

#include <webkit2/webkit2.h>

#include "core/scheme_response.hpp"

namespace vireo::gtk {

// Answers `request` with the status, headers and body of `response`. Content-Type goes both into
// the header map (what the page's script sees) and onto the response (what WebKit renders with).
// Main thread.
void finish_scheme_request(WebKitURISchemeRequest* request, SchemeResponse response);

}  // namespace vireo::gtk
