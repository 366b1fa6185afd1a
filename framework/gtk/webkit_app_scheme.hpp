// The "vireo" URI scheme of a web context: the application's own origin, answered from an asset
// source by the serving rules of vireo::serve_app_asset.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>

#include "vireo/assets.hpp"

namespace vireo {

// Registers "vireo" on `context` as a secure, CORS-enabled scheme and answers its requests from
// `assets`. Call on the main thread before any web view of the context loads a page. Each request
// is decoded on a worker thread and finished on the main thread, so `assets` must allow concurrent
// `get` calls; the context keeps `assets` for as long as it lives.
void register_app_scheme(WebKitWebContext* context, std::shared_ptr<const AssetSource> assets);

}  // namespace vireo
