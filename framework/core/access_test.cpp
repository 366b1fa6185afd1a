/*
 * Decides whether a caller may run a command, using an access table guarded by mutex_. A denied
 * grant whose context matches the caller refuses the command outright. Otherwise the allowed
 * grants whose context and labels match are kept. check applies this to plugin commands, remote
 * callers, and apps that declared permissions, and call_scopes gathers the scopes of the grants it
 * admitted along with the global scopes.
 */
#include "core/access_test.hpp"

#include <algorithm>

namespace vireo {
namespace {

constexpr std::string_view kPluginPrefix = "plugin:";

bool context_matches(const ExecutionContext& context, const CallerOrigin& origin) {
  // A local context admits only local callers and a remote context only remote ones, matched on
  // address by the compiled matcher when present, otherwise by exact equality.
  if (std::holds_alternative<LocalContext>(context)) return origin.local;
  if (origin.local) return false;
  const auto& remote = std::get<RemoteContext>(context);
  return remote.compiled ? remote.compiled->matches(origin.address) : remote.pattern == origin.address;
}

bool any_matches(const std::vector<LabelPattern>& patterns, std::string_view label) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const LabelPattern& pattern) { return pattern.matches(label); });
}

bool admits(const CommandGrant& grant, const Caller& caller) {
  if (!context_matches(grant.context, caller.origin)) return false;
  // Either label fitting one of its patterns is enough.
  return any_matches(grant.webview_patterns, caller.webview_label) ||
         any_matches(grant.window_patterns, caller.window_label);
}

void append(std::vector<nlohmann::json>& to, const std::vector<nlohmann::json>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

CommandTarget parse_command_target(std::string_view command) {
  if (!command.starts_with(kPluginPrefix)) return AppCommand{std::string(command)};
  const std::string_view rest = command.substr(kPluginPrefix.size());
  const std::size_t bar = rest.find('|');
  // "plugin:x" gives plugin x with an empty command; "plugin:x|y|z" gives plugin x and command y,
  // dropping everything after a second bar.
  if (bar == std::string_view::npos) return PluginCommand{std::string(rest), ""};
  const std::string_view name = rest.substr(bar + 1);
  return PluginCommand{std::string(rest.substr(0, bar)), std::string(name.substr(0, name.find('|')))};
}

std::string not_allowed_text(std::string_view command) {
  std::string text = "Command ";
  text.append(command).append(" not allowed by ACL");
  return text;
}

std::vector<CommandGrant> AccessTable::resolve(std::string_view key, const Caller& caller) const {
  std::lock_guard lock(mutex_);
  return resolve_locked(key, caller);
}

// Expects mutex_ already held, so check can resolve under the lock it took itself.
std::vector<CommandGrant> AccessTable::resolve_locked(std::string_view key, const Caller& caller) const {
  // A denied grant wins over any allowed one; it is decided by context alone, not by labels.
  if (const auto* denied = access_.denied_commands.find(key)) {
    const bool refused = std::any_of(denied->begin(), denied->end(), [&](const CommandGrant& grant) {
      return context_matches(grant.context, caller.origin);
    });
    if (refused) return {};
  }
  std::vector<CommandGrant> admitted;
  if (const auto* allowed = access_.allowed_commands.find(key)) {
    for (const CommandGrant& grant : *allowed) {
      if (admits(grant, caller)) admitted.push_back(grant);
    }
  }
  return admitted;
}

AccessDecision AccessTable::check(std::string_view command, const Caller& caller) const {
  std::lock_guard lock(mutex_);
  // A local caller of an app command in an app without declared permissions skips the table and is
  // admitted with nullopt rather than an empty grant list.
  const bool held =
      command.starts_with(kPluginPrefix) || !caller.origin.local || access_.app_permissions_declared;
  if (!held) return AccessAdmitted{std::nullopt};
  std::vector<CommandGrant> grants = resolve_locked(command, caller);
  // kChannelFetchCommand is admitted even with an empty grant list, including one emptied by a
  // matching denied grant.
  if (grants.empty() && command != kChannelFetchCommand) return AccessRefused{not_allowed_text(command)};
  return AccessAdmitted{std::move(grants)};
}

CallScopes AccessTable::call_scopes(std::string_view plugin_or_app_key,
                                    const std::optional<std::vector<CommandGrant>>& grants) const {
  std::lock_guard lock(mutex_);
  CallScopes scopes;
  if (grants) {
    for (const CommandGrant& grant : *grants) {
      // Grants without a scope id add nothing; the scopes of several grants are concatenated.
      if (!grant.scope_id) continue;
      if (const ScopeGrant* own = access_.command_scopes.find(*grant.scope_id)) {
        append(scopes.command_allowed, own->allowed);
        append(scopes.command_denied, own->denied);
      }
    }
  }
  if (const ScopeGrant* global = access_.global_scopes.find(plugin_or_app_key)) {
    scopes.global_allowed = global->allowed;
    scopes.global_denied = global->denied;
  }
  return scopes;
}

}  // namespace vireo
