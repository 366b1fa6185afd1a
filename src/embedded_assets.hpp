// The welcome page's files, compiled into the program as Brotli streams with a perfect-hash index.
#pragma once

#include "vireo/assets.hpp"

namespace velmora {

// The embedded asset map: only references to read-only tables, nothing decoded or allocated.
vireo::EmbeddedAssetMap embedded_asset_map();

}  // namespace velmora
