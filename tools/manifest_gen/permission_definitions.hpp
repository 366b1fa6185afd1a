// The plug-ins' permission definitions and the application's capabilities, read from their data
// files and checked: every command has its "allow-"/"deny-" pair, every identifier that a set or a
// capability lists names a permission or a set that exists.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "vireo/permissions.hpp"

namespace manifest_gen {

// A permission that is not one half of a command pair, written out in the definition file. The
// files name no platforms and no version, so those stay empty.
using ExtraPermission = vireo::PermissionEntry;

// A command and the stem of its two permissions: "allow-" + stem and "deny-" + stem.
struct PluginCommand {
  std::string stem;  // the command with every "_" turned into "-"
  std::string command;
};

// One permission of a plug-in, as the capability resolution sees it.
struct PermissionView {
  std::vector<std::string> commands_allowed;
  std::vector<std::string> commands_denied;
  const std::optional<std::vector<nlohmann::json>>* scope_allowed = nullptr;
  const std::optional<std::vector<nlohmann::json>>* scope_denied = nullptr;
};

struct PluginDefinition {
  std::string key;                                 // "core", "core:app", ..., "opener"
  std::string file;                                // where it was read, for messages
  std::vector<PluginCommand> commands;             // in the byte order of their stems
  std::vector<std::string> default_set;            // in the listed order
  std::vector<ExtraPermission> extra_permissions;  // in key order

  // The name in command keys: the key without "core:".
  std::string plugin_name() const;
  // The permission under `identifier`, or nothing.
  std::optional<PermissionView> permission(const std::string& identifier) const;
  std::size_t permission_count() const { return 2 * commands.size() + extra_permissions.size(); }
};

using Definitions = std::map<std::string, PluginDefinition>;  // by plug-in key

// Reads every definition file and checks the default sets' identifiers.
Definitions read_definitions(const std::vector<std::filesystem::path>& files);

struct Capability {
  std::string identifier;
  std::string file;
  std::vector<std::string> windows;   // label patterns
  std::vector<std::string> webviews;  // label patterns
  std::vector<std::string> permissions;
};

// Reads a capability file and checks its label patterns and identifiers against `definitions`.
Capability read_capability(const std::filesystem::path& file, const Definitions& definitions);

// The capabilities resolved into command keys ("plugin:<name>|<command>") and scope values.
struct ResolvedGrants {
  // One grant per capability, in the order of `capabilities`; the maps refer to them by index.
  std::vector<const Capability*> grants;
  std::map<std::string, std::vector<std::size_t>> allowed;
  std::map<std::string, std::vector<std::size_t>> denied;
  struct Scope {
    std::vector<nlohmann::json> allowed;
    std::vector<nlohmann::json> denied;
  };
  std::map<std::string, Scope> global_scopes;  // by plug-in name
};

ResolvedGrants resolve_capabilities(const Definitions& definitions,
                                    const std::vector<Capability>& capabilities);

}  // namespace manifest_gen
