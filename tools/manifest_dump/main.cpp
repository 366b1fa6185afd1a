// velmora-manifest: builds the application manifest as the program does at start-up and prints it
// as JSON on standard output, for tests and reviewers.
#include <iostream>

#include "manifest_json.hpp"
#include "velmora/build_manifest.hpp"

#ifdef VELMORA_HAVE_EMBEDDED_ASSETS
#include "embedded_assets.hpp"
#endif

int main() {
#ifdef VELMORA_HAVE_EMBEDDED_ASSETS
  const vireo::EmbeddedAssetMap assets = velmora::embedded_asset_map();
#else
  const vireo::EmbeddedAssetMap assets{};
#endif
  const vireo::ApplicationManifest manifest = velmora::build_application_manifest(assets);
  std::cout << manifest_dump::manifest_json(manifest).dump(2, ' ', false,
                                                           nlohmann::json::error_handler_t::replace)
            << "\n";
  return std::cout.good() ? 0 : 1;
}
