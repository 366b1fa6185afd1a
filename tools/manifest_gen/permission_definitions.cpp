/*
 * Reads plug-in permission definition files and capability files into checked structures, then
 * turns the capabilities into command keys and scope values. read_definitions parses each file
 * with read_definition, rejects duplicate plug-in keys, then walks every default set with follow
 * to reject unknown identifiers and cycles. read_capability checks its identifiers against
 * finished Definitions, so definitions must be read first. resolve_capabilities walks each
 * capability's identifiers with follow again, recording the capability's index under every allowed
 * or denied command key and collecting scope values per plug-in name.
 */
#include "permission_definitions.hpp"

#include <algorithm>
#include <set>

#include "definition_error.hpp"
#include "json_file.hpp"
#include "json_object_reader.hpp"
#include "vireo/glob.hpp"

namespace manifest_gen {
namespace {

constexpr std::string_view kBuiltinPrefix = "core:";
constexpr std::string_view kDefaultSet = "default";

// For example, "open_url" becomes "open-url", giving the permissions "allow-open-url" and
// "deny-open-url".
std::string stem_of(std::string command) {
  std::replace(command.begin(), command.end(), '_', '-');
  return command;
}

// The member pointer is dereferenced without a null check, so callers first check that the member
// is present.
std::vector<nlohmann::json> json_values(JsonObjectReader& reader, std::string_view key) {
  const nlohmann::json* value = reader.member(key);
  if (!value->is_array()) reader.fail(key, "expected a list");
  return std::vector<nlohmann::json>(value->begin(), value->end());
}

ExtraPermission read_extra_permission(const nlohmann::json& value, const std::string& where) {
  JsonObjectReader reader(value, where);
  ExtraPermission permission;
  permission.identifier = reader.required_string("identifier");
  if (permission.identifier.empty()) reader.fail("identifier", "is empty");
  permission.commands_allowed = reader.strings("commandsAllowed");
  permission.commands_denied = reader.strings("commandsDenied");
  permission.description = reader.optional_string("description");
  // An absent scope leaves the optional empty. A present but empty list still has a value, so
  // resolve_capabilities counts it as a scope.
  if (reader.member("scopeAllowed") != nullptr)
    permission.scope_allowed = json_values(reader, "scopeAllowed");
  if (reader.member("scopeDenied") != nullptr) permission.scope_denied = json_values(reader, "scopeDenied");
  reader.finish();
  return permission;
}

PluginDefinition read_definition(const std::filesystem::path& file) {
  const nlohmann::json value = read_json_file(file);
  JsonObjectReader reader(value, file.string());
  PluginDefinition plugin;
  plugin.file = file.string();
  plugin.key = reader.required_string("key");
  if (plugin.key.empty()) reader.fail("key", "is empty");

  // Command pairs and extra permissions share one namespace. Command "open" claims "allow-open"
  // and "deny-open", so an extra permission "allow-open" fails. Commands "a_b" and "a-b" collide
  // as well, because they share a stem.
  std::set<std::string> identifiers;
  auto claim = [&](const std::string& identifier, std::string_view key) {
    if (!identifiers.insert(identifier).second) {
      reader.fail(key, "the permission \"" + identifier + "\" is defined twice");
    }
  };
  for (std::string& command : reader.strings("commands")) {
    if (command.empty()) reader.fail("commands", "holds an empty command name");
    PluginCommand entry{stem_of(command), std::move(command)};
    claim("allow-" + entry.stem, "commands");
    claim("deny-" + entry.stem, "commands");
    plugin.commands.push_back(std::move(entry));
  }
  // Sorting by stem gives the byte order of stems that PluginDefinition::commands promises.
  std::sort(plugin.commands.begin(), plugin.commands.end(),
            [](const PluginCommand& a, const PluginCommand& b) { return a.stem < b.stem; });

  if (const nlohmann::json* extra = reader.member("permissions")) {
    if (!extra->is_array()) reader.fail("permissions", "expected a list of permissions");
    for (std::size_t i = 0; i < extra->size(); ++i) {
      ExtraPermission permission =
          read_extra_permission((*extra)[i], reader.path("permissions") + "[" + std::to_string(i) + "]");
      claim(permission.identifier, "permissions");
      plugin.extra_permissions.push_back(std::move(permission));
    }
  }
  std::sort(plugin.extra_permissions.begin(), plugin.extra_permissions.end(),
            [](const ExtraPermission& a, const ExtraPermission& b) { return a.identifier < b.identifier; });

  // The "default" member must be present in the file.
  if (reader.member("default") == nullptr) reader.fail("default", "missing");
  plugin.default_set = reader.strings("default");
  reader.finish();
  return plugin;
}

// What an identifier names: a permission or the default set of a manifest.
struct Target {
  // The plug-in that owns the target, the name within it, and whether that name is the plug-in's
  // default set.
  const PluginDefinition* plugin = nullptr;
  std::string local;
  bool is_set = false;
};

// Finds what `identifier` names; `owner` is the manifest whose set lists it (nothing for a
// capability). An identifier without a plug-in key names a permission of the owner.
std::optional<Target> find_target(const Definitions& definitions, const PluginDefinition* owner,
                                  const std::string& identifier) {
  // rfind splits at the last colon, so keys that contain colons still work. For example,
  // "core:app:allow-x" gives plug-in "core:app" and local name "allow-x".
  const auto colon = identifier.rfind(':');
  if (colon == std::string::npos) {
    // Only an identifier listed inside a set may be bare. Capabilities pass no owner, so a bare
    // name in a capability is rejected.
    if (owner == nullptr || !owner->permission(identifier)) return std::nullopt;
    return Target{owner, identifier, false};
  }
  auto plugin = definitions.find(identifier.substr(0, colon));
  if (plugin == definitions.end()) return std::nullopt;
  std::string local = identifier.substr(colon + 1);
  // The local name "default" is tested before any permission lookup, so it always means the set.
  if (local == kDefaultSet) return Target{&plugin->second, std::move(local), true};
  if (!plugin->second.permission(local)) return std::nullopt;
  return Target{&plugin->second, std::move(local), false};
}

[[noreturn]] void unknown_identifier(const std::string& where, const std::string& identifier) {
  throw DefinitionError(where + ": \"" + identifier + "\" names no permission or set");
}

// Follows `identifier` through default sets down to permissions, calling `reach` for each
// permission once, in the order of the lists.
template <class Reach>
void follow(const Definitions& definitions, const PluginDefinition* owner, const std::string& identifier,
            const std::string& where, std::vector<std::string>& open_sets, std::set<std::string>& seen,
            Reach&& reach) {
  std::optional<Target> target = find_target(definitions, owner, identifier);
  if (!target) unknown_identifier(where, identifier);
  // Bare and qualified spellings of the same permission produce the same key. For example,
  // "allow-x" inside core's set and "core:allow-x" both become "core:allow-x", so seen and
  // open_sets treat them as one.
  const std::string qualified = target->plugin->key + ":" + target->local;
  if (!target->is_set) {
    // seen is shared across the whole walk, so a permission reached through several sets is passed
    // to reach only once.
    if (seen.insert(qualified).second) reach(*target->plugin, *target->plugin->permission(target->local));
    return;
  }
  // open_sets holds only the chain of sets being expanded. A set reached again through a sibling
  // branch is not a cycle and is walked again, with seen suppressing duplicate reaches.
  if (std::find(open_sets.begin(), open_sets.end(), qualified) != open_sets.end()) {
    throw DefinitionError(where + ": the set \"" + qualified + "\" includes itself");
  }
  open_sets.push_back(qualified);
  // Members are resolved with the set's own plug-in as owner, so bare names in another plug-in's
  // set refer to that plug-in.
  const std::string set_where = target->plugin->file + ": default";
  for (const std::string& member : target->plugin->default_set) {
    follow(definitions, target->plugin, member, set_where, open_sets, seen, reach);
  }
  // The set is popped here so that later sibling branches may include it without being reported as
  // a cycle.
  open_sets.pop_back();
}

}  // namespace

std::string PluginDefinition::plugin_name() const {
  // The prefix includes the colon, so "core:app" gives "app", while "core" stays "core".
  return key.starts_with(kBuiltinPrefix) ? key.substr(kBuiltinPrefix.size()) : key;
}

// Read-time claims keep extra and pair identifiers distinct, so search order cannot change the
// result. Pair views carry no scope pointers.
std::optional<PermissionView> PluginDefinition::permission(const std::string& identifier) const {
  for (const ExtraPermission& extra : extra_permissions) {
    if (extra.identifier == identifier) {
      return PermissionView{extra.commands_allowed, extra.commands_denied, &extra.scope_allowed,
                            &extra.scope_denied};
    }
  }
  for (const PluginCommand& command : commands) {
    if (identifier == "allow-" + command.stem) return PermissionView{{command.command}, {}};
    if (identifier == "deny-" + command.stem) return PermissionView{{}, {command.command}};
  }
  return std::nullopt;
}

Definitions read_definitions(const std::vector<std::filesystem::path>& files) {
  Definitions definitions;
  for (const auto& file : files) {
    PluginDefinition plugin = read_definition(file);
    const std::string key = plugin.key;
    // When the key already exists, emplace keeps the first definition and the duplicate is
    // reported.
    auto [it, added] = definitions.emplace(key, std::move(plugin));
    if (!added) throw DefinitionError(file.string() + ": the plug-in key \"" + key + "\" is defined twice");
  }
  // Every set must reach permissions only, without cycles.
  for (const auto& [key, plugin] : definitions) {
    // The walk is seeded with the plug-in's own default set, so a set that lists "key:default" for
    // itself is reported as a cycle. The empty reach lambda makes this pass a check only.
    std::vector<std::string> open_sets{key + ":" + std::string(kDefaultSet)};
    std::set<std::string> seen;
    for (const std::string& identifier : plugin.default_set) {
      follow(definitions, &plugin, identifier, plugin.file + ": default", open_sets, seen,
             [](const PluginDefinition&, const PermissionView&) {});
    }
  }
  return definitions;
}

Capability read_capability(const std::filesystem::path& file, const Definitions& definitions) {
  const nlohmann::json value = read_json_file(file);
  JsonObjectReader reader(value, file.string());
  Capability capability;
  capability.file = file.string();
  capability.identifier = reader.required_string("identifier");
  // The description is read, but its value is not kept.
  reader.optional_string("description");
  capability.windows = reader.strings("windows");
  capability.webviews = reader.strings("webviews");
  if (capability.windows.empty() && capability.webviews.empty()) {
    reader.fail("windows", "names no window or web view");
  }
  // Patterns are compiled only to validate them; the compiled result is discarded.
  for (const auto* patterns : {&capability.windows, &capability.webviews}) {
    for (const std::string& pattern : *patterns) {
      auto compiled = vireo::GlobPattern::compile(pattern);
      if (!compiled.ok()) {
        throw DefinitionError(file.string() + ": the label pattern \"" + pattern +
                              "\" does not compile: " + compiled.error().debug);
      }
    }
  }
  // "local" defaults to true, so only an explicit false is rejected.
  if (!reader.boolean("local", true)) {
    reader.fail("local", "only capabilities for pages of the application's own origin are supported");
  }
  if (reader.member("remote") != nullptr) {
    reader.fail("remote", "only capabilities for pages of the application's own origin are supported");
  }
  capability.permissions = reader.strings("permissions");
  reader.finish();
  for (const std::string& identifier : capability.permissions) {
    // This checks only the capability's own list. The sets it reaches were already checked by
    // read_definitions.
    if (!find_target(definitions, nullptr, identifier)) unknown_identifier(file.string(), identifier);
  }
  return capability;
}

ResolvedGrants resolve_capabilities(const Definitions& definitions,
                                    const std::vector<Capability>& capabilities) {
  ResolvedGrants resolved;
  std::set<std::string> capability_ids;
  for (const Capability& capability : capabilities) {
    if (!capability_ids.insert(capability.identifier).second) {
      throw DefinitionError(capability.file + ": the capability \"" + capability.identifier +
                            "\" is defined twice");
    }
    // The grant index equals the capability's position in the list. grants holds pointers into
    // `capabilities`, so that vector must outlive the result.
    const std::size_t grant = resolved.grants.size();
    resolved.grants.push_back(&capability);
    // add ignores repeats, so a command reached twice by one capability lists the index once.
    // Capabilities are processed in order, so each list stays ascending.
    auto add = [grant](std::vector<std::size_t>& grants) {
      if (std::find(grants.begin(), grants.end(), grant) == grants.end()) grants.push_back(grant);
    };
    auto reach = [&](const PluginDefinition& plugin, const PermissionView& permission) {
      // For example, plug-in "core:app" with command "version" gives the key "plugin:app|version".
      const std::string prefix = "plugin:" + plugin.plugin_name() + "|";
      for (const std::string& command : permission.commands_allowed) add(resolved.allowed[prefix + command]);
      for (const std::string& command : permission.commands_denied) add(resolved.denied[prefix + command]);
      const bool has_allowed = permission.scope_allowed != nullptr && permission.scope_allowed->has_value();
      const bool has_denied = permission.scope_denied != nullptr && permission.scope_denied->has_value();
      if (!has_allowed && !has_denied) return;
      // A permission that carries both scope values and commands is rejected.
      if (!permission.commands_allowed.empty() || !permission.commands_denied.empty()) {
        throw DefinitionError(plugin.file + ": scope values given together with commands are not supported");
      }
      // Scopes are pooled per plug-in name across all capabilities, not per grant. They are
      // appended in reach order, without removing duplicates.
      ResolvedGrants::Scope& scope = resolved.global_scopes[plugin.plugin_name()];
      if (has_allowed) {
        const auto& values = **permission.scope_allowed;
        scope.allowed.insert(scope.allowed.end(), values.begin(), values.end());
      }
      if (has_denied) {
        const auto& values = **permission.scope_denied;
        scope.denied.insert(scope.denied.end(), values.begin(), values.end());
      }
    };
    // open_sets and seen are fresh for each capability, so a permission reached by two
    // capabilities is recorded for both.
    std::vector<std::string> open_sets;
    std::set<std::string> seen;
    for (const std::string& identifier : capability.permissions) {
      follow(definitions, nullptr, identifier, capability.file, open_sets, seen, reach);
    }
  }
  return resolved;
}

}  // namespace manifest_gen
