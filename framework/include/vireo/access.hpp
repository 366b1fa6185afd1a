// The resolved access table: which commands a page may call, from which windows and web views, for
// which callers, and which scope values a plug-in receives with a call.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "vireo/glob.hpp"
#include "vireo/ordered_map.hpp"

namespace vireo {

// A pattern over window or web-view labels.
using LabelPattern = GlobPattern;

// Admits callers of the application's own origin.
struct LocalContext {
  friend bool operator==(const LocalContext&, const LocalContext&) = default;
};
// Admits callers whose address matches the pattern; the compiled form is shared.
struct RemoteContext {
  std::string pattern;
  std::shared_ptr<const GlobPattern> compiled;
  friend bool operator==(const RemoteContext& a, const RemoteContext& b) { return a.pattern == b.pattern; }
};
using ExecutionContext = std::variant<LocalContext, RemoteContext>;

struct CommandGrant {
  std::optional<std::uint64_t> scope_id;
  std::vector<LabelPattern> window_patterns;
  std::vector<LabelPattern> webview_patterns;
  ExecutionContext context;
  friend bool operator==(const CommandGrant&, const CommandGrant&) = default;
};

struct ScopeGrant {
  std::vector<nlohmann::json> allowed;
  std::vector<nlohmann::json> denied;
  friend bool operator==(const ScopeGrant&, const ScopeGrant&) = default;
};

struct ResolvedAccess {
  OrderedMap<std::string, std::vector<CommandGrant>> allowed_commands;
  OrderedMap<std::string, std::vector<CommandGrant>> denied_commands;
  OrderedMap<std::uint64_t, ScopeGrant> command_scopes;
  OrderedMap<std::string, ScopeGrant> global_scopes;
  bool app_permissions_declared = false;
};

// The global-scope key under which application commands look up their scope values.
inline constexpr char kAppAclKey[] = "__app-acl__";

}  // namespace vireo
