// Reading an ipc:// request's body: the one place that calls webkit_uri_scheme_request_get_http_body,
// and the WebKitGTK fault it works around.
//
// WebKitGTK 2.50 segfaults inside webkit_uri_scheme_request_get_http_body when the body holds a Blob
// or a file (FormData with a File), whatever the caller, and nothing in the request tells such a body
// apart beforehand. So:
// - the body is read only for admitted calls of the application's own pages: every test before that
//   (method, key, origin, access) is made from the address and headers, and remote callers' bodies
//   are never read (core/ipc_admission.hpp);
// - in the application's own frames the bridge script sends every Blob-like body bound for ipc:// as
//   bytes, or refuses it, before it leaves the page (js/bridge.js, guardIpcBodies).
// The guard, and the README's note on scripts that get around it, can go once the WebKitGTK in use
// reads such bodies (or fails the read) without crashing; the end-to-end case Local_bodies, run with
// the guard taken out, tells.
#pragma once

#include <webkit2/webkit2.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vireo::gtk {

// At most `limit` bytes of the request's body (an empty one when it has none); nothing when the read
// fails. Main thread.
std::optional<std::vector<std::uint8_t>> read_request_body(WebKitURISchemeRequest* request,
                                                           std::size_t limit);

}  // namespace vireo::gtk
