// The application manifest as JSON, for reading it outside the program: each record's fields under
// their own names, optional fields left out when absent, ordered maps as objects in their order.
#pragma once

#include <nlohmann/json.hpp>

#include "vireo/manifest.hpp"

namespace manifest_dump {

nlohmann::ordered_json configuration_json(const vireo::AppConfiguration& configuration);
nlohmann::ordered_json window_json(const vireo::WindowSettings& window);
nlohmann::ordered_json permission_manifests_json(
    const vireo::OrderedMap<std::string, vireo::PermissionManifest>& manifests);
nlohmann::ordered_json resolved_access_json(const vireo::ResolvedAccess& access);
nlohmann::ordered_json manifest_json(const vireo::ApplicationManifest& manifest);

}  // namespace manifest_dump
