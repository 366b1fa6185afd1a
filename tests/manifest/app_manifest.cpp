/*
 * Builds the program's manifest once, on first call, and returns that same instance to every
 * caller.
 */
#include "app_manifest.hpp"

#include "velmora/build_manifest.hpp"

namespace manifest_test {

const vireo::ApplicationManifest& app_manifest() {
  static const vireo::ApplicationManifest manifest =
      velmora::build_application_manifest(vireo::EmbeddedAssetMap{});
  return manifest;
}

}  // namespace manifest_test
