/*
 * Turns the compiled-in rows into owned records: build_permission_manifests copies each
 * ManifestRow's views into strings and inserts its listed permissions, then an allow- and a deny-
 * entry per command, while build_resolved_access fills the allowed and denied command maps through
 * grant_map, which looks grants up by index in the shared grants span, and calls each scope maker.
 * Glob patterns are compiled through vireo::unwrap, so a pattern that fails to compile ends there
 * instead of yielding a grant.
 */
#include "manifest_tables.hpp"

#include <utility>

#include "vireo/fatal.hpp"
#include "vireo/glob.hpp"

namespace velmora::manifest_tables {
namespace {

// Copies every view into an owned string in the same order; an empty span gives an empty vector.
std::vector<std::string> texts(std::span<const std::string_view> views) {
  return std::vector<std::string>(views.begin(), views.end());
}

// A null maker gives nullopt (absent), while a maker that returns no values gives an engaged empty
// vector, so absence and emptiness stay distinct.
std::optional<std::vector<nlohmann::json>> values(JsonValuesMaker make) {
  if (make == nullptr) return std::nullopt;
  return make();
}

// Exactly one command lands in either the allowed or the denied list, and the other list stays
// empty; every other member keeps its default.
vireo::PermissionEntry pair_entry(std::string identifier, std::string_view command, bool allow) {
  vireo::PermissionEntry entry;
  entry.identifier = std::move(identifier);
  (allow ? entry.commands_allowed : entry.commands_denied).emplace_back(command);
  return entry;
}

std::vector<vireo::LabelPattern> compile_all(std::span<const std::string_view> patterns) {
  std::vector<vireo::LabelPattern> compiled;
  compiled.reserve(patterns.size());
  for (std::string_view pattern : patterns)
    compiled.push_back(vireo::unwrap(vireo::GlobPattern::compile(pattern)));
  return compiled;
}

// Only the label patterns come from the row; the first member stays nullopt and the context is a
// default LocalContext.
vireo::CommandGrant make_grant(const GrantRow& row) {
  return vireo::CommandGrant{std::nullopt, compile_all(row.window_patterns),
                             compile_all(row.webview_patterns), vireo::LocalContext{}};
}

// Inserts one list per key; the rows of one key are consecutive.
vireo::OrderedMap<std::string, std::vector<vireo::CommandGrant>> grant_map(
    std::span<const CommandGrantRow> rows, std::span<const GrantRow> grants) {
  vireo::OrderedMap<std::string, std::vector<vireo::CommandGrant>> map;
  // The outer loop never advances i itself; the inner loop consumes the whole run of one key. For
  // keys a, a, b this makes two inserts: a with two grants, then b with one. Each rows[i].grant
  // must be below grants.size().
  for (std::size_t i = 0; i < rows.size();) {
    std::string key(rows[i].key);
    std::vector<vireo::CommandGrant> list;
    for (; i < rows.size() && rows[i].key == key; ++i) list.push_back(make_grant(grants[rows[i].grant]));
    map.insert(std::move(key), std::move(list));
  }
  return map;
}

}  // namespace

vireo::OrderedMap<std::string, vireo::PermissionManifest> build_permission_manifests(
    std::span<const ManifestRow> rows) {
  vireo::OrderedMap<std::string, vireo::PermissionManifest> manifests;
  for (const ManifestRow& row : rows) {
    std::string key(row.key);
    vireo::PermissionSet default_set{"default", "", texts(row.default_set)};
    vireo::OrderedMap<std::string, vireo::PermissionEntry> permissions;
    for (const PermissionRow& p : row.permissions) {
      std::string identifier(p.identifier);
      // The identifier is copied into the entry here and then moved in as the map key.
      vireo::PermissionEntry entry{identifier,
                                   texts(p.commands_allowed),
                                   texts(p.commands_denied),
                                   p.description ? std::optional<std::string>(*p.description) : std::nullopt,
                                   values(p.scope_allowed),
                                   values(p.scope_denied),
                                   std::nullopt,
                                   std::nullopt};
      permissions.insert(std::move(identifier), std::move(entry));
    }
    // The allow pass runs over all commands before the deny pass, so stems x and y give allow-x,
    // allow-y, deny-x, deny-y.
    for (const bool allow : {true, false}) {
      const std::string_view prefix = allow ? "allow-" : "deny-";
      for (const CommandRow& c : row.commands) {
        std::string identifier = std::string(prefix).append(c.stem);
        vireo::PermissionEntry entry = pair_entry(identifier, c.command, allow);
        permissions.insert(std::move(identifier), std::move(entry));
      }
    }
    manifests.insert(std::move(key), vireo::PermissionManifest{
                                         std::move(default_set), std::nullopt, std::move(permissions), {}});
  }
  return manifests;
}

vireo::ResolvedAccess build_resolved_access(const AccessTables& tables) {
  vireo::ResolvedAccess access;
  access.allowed_commands = grant_map(tables.allowed_commands, tables.grants);
  for (const GlobalScopeRow& row : tables.global_scopes) {
    vireo::ScopeGrant scope;
    // A null maker leaves that side of the scope at its default.
    if (row.allowed != nullptr) scope.allowed = row.allowed();
    if (row.denied != nullptr) scope.denied = row.denied();
    access.global_scopes.insert(std::string(row.plugin), std::move(scope));
  }
  access.denied_commands = grant_map(tables.denied_commands, tables.grants);
  access.app_permissions_declared = tables.app_permissions_declared;
  return access;
}

}  // namespace velmora::manifest_tables
