// The permission manifests and the resolved access table as compiled-in data tables, and the loops
// that build the records from them at start-up. The generated build_application_manifest holds the
// tables; nothing here parses text.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "vireo/access.hpp"
#include "vireo/ordered_map.hpp"
#include "vireo/permissions.hpp"

namespace velmora::manifest_tables {

// Builds a list of JSON scope values member by member.
using JsonValuesMaker = std::vector<nlohmann::json> (*)();

// A command and the stem of its two permissions, "allow-" + stem and "deny-" + stem.
struct CommandRow {
  std::string_view stem;
  std::string_view command;
};

// A permission that is not one half of a command pair.
struct PermissionRow {
  std::string_view identifier;
  std::span<const std::string_view> commands_allowed;
  std::span<const std::string_view> commands_denied;
  std::optional<std::string_view> description;
  JsonValuesMaker scope_allowed = nullptr;  // nullptr: absent
  JsonValuesMaker scope_denied = nullptr;   // nullptr: absent
};

struct ManifestRow {
  std::string_view key;
  std::span<const std::string_view> default_set;  // in the listed order
  std::span<const PermissionRow> permissions;     // in key order
  std::span<const CommandRow> commands;           // in the key order of their stems
};

// The manifests in the order of `rows`: each with its default set "default" (empty description),
// the listed permissions, then every command's "allow-" permission and every "deny-" permission.
vireo::OrderedMap<std::string, vireo::PermissionManifest> build_permission_manifests(
    std::span<const ManifestRow> rows);

// A grant for pages of the application's own origin in the windows or web views whose labels
// match these patterns.
struct GrantRow {
  std::span<const std::string_view> window_patterns;
  std::span<const std::string_view> webview_patterns;
};

// One grant of one command key; the rows of a key with several grants follow each other.
struct CommandGrantRow {
  std::string_view key;
  std::size_t grant;  // index into AccessTables::grants
};

struct GlobalScopeRow {
  std::string_view plugin;
  JsonValuesMaker allowed = nullptr;  // nullptr: no values
  JsonValuesMaker denied = nullptr;   // nullptr: no values
};

struct AccessTables {
  std::span<const GrantRow> grants;
  std::span<const CommandGrantRow> allowed_commands;  // in key order
  std::span<const CommandGrantRow> denied_commands;   // in key order
  std::span<const GlobalScopeRow> global_scopes;
  bool app_permissions_declared = false;
};

// The table, each grant with label patterns of its own; a pattern that does not compile is the
// fatal unwrap stop.
vireo::ResolvedAccess build_resolved_access(const AccessTables& tables);

}  // namespace velmora::manifest_tables
