// The application manifest, generated at build time from manifest/ and the plug-ins' permission
// definitions.
#pragma once

#include "vireo/assets.hpp"
#include "vireo/manifest.hpp"

namespace velmora {

// Builds the whole manifest around the embedded asset map (only references to read-only tables).
// Runs once, on the context-creation thread; its failures are fatal stops.
vireo::ApplicationManifest build_application_manifest(const vireo::EmbeddedAssetMap& assets);

}  // namespace velmora
