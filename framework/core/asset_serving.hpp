// How the application's own origin answers a web view: the request address becomes a path, the
// path a list of asset keys, and the first key that the asset source has is served.
#pragma once

#include <string_view>

#include "core/scheme_response.hpp"
#include "vireo/assets.hpp"

namespace vireo {

// The answer to one request for `request_uri`. `window_origin` goes into the answer's
// Access-Control-Allow-Origin header. Pure apart from `assets.get`, so it may run on any thread
// while the source allows that.
SchemeResponse serve_app_asset(const AssetSource& assets, std::string_view request_uri,
                               std::string_view window_origin);

}  // namespace vireo
