// The manifest that the program builds, made once for all tests of this area.
#pragma once

#include "vireo/manifest.hpp"

namespace manifest_test {

const vireo::ApplicationManifest& app_manifest();

}  // namespace manifest_test
