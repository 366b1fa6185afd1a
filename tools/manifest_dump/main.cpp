// velmora-manifest: builds the application manifest as the program does at start-up and prints it
// as JSON on standard output, for tests and reviewers.
#include <iostream>

#include "embedded_assets.hpp"
#include "manifest_json.hpp"
#include "velmora/build_manifest.hpp"

int main() {
  const vireo::EmbeddedAssetMap assets = velmora::embedded_asset_map();
  const vireo::ApplicationManifest manifest = velmora::build_application_manifest(assets);
  std::cout << manifest_dump::manifest_json(manifest).dump(2, ' ', false,
                                                           nlohmann::json::error_handler_t::replace)
            << "\n";
  return std::cout.good() ? 0 : 1;
}
