// Permission manifests: each plug-in's permissions and its default permission set.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "vireo/ordered_map.hpp"

namespace vireo {

struct PermissionSet {
  std::string identifier;
  std::string description;  // always present, may be empty
  std::vector<std::string> permissions;
  friend bool operator==(const PermissionSet&, const PermissionSet&) = default;
};

// Platforms a permission may be limited to. No permission of this program names any.
enum class Platform { Linux, MacOS, Windows, Android, IOS };

struct PermissionEntry {
  std::string identifier;
  std::vector<std::string> commands_allowed;
  std::vector<std::string> commands_denied;
  std::optional<std::string> description;
  std::optional<std::vector<nlohmann::json>> scope_allowed;
  std::optional<std::vector<nlohmann::json>> scope_denied;
  std::optional<std::vector<Platform>> platforms;
  std::optional<std::uint64_t> version;
  friend bool operator==(const PermissionEntry&, const PermissionEntry&) = default;
};

struct PermissionManifest {
  std::optional<PermissionSet> default_set;
  std::optional<nlohmann::json> global_scope_schema;
  OrderedMap<std::string, PermissionEntry> permissions;
  OrderedMap<std::string, PermissionSet> permission_sets;
  friend bool operator==(const PermissionManifest&, const PermissionManifest&) = default;
};

}  // namespace vireo
