// The access test at a command call: whether the caller is local, which grants of the resolved
// access table admit it, and whether the call may go on.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vireo/access.hpp"
#include "vireo/app.hpp"
#include "vireo/manifest.hpp"

namespace vireo {

// An origin as browsers serialise it: "scheme://host[:port]", scheme and host in lower case.
struct WebOrigin {
  std::string scheme;
  std::string host;
  std::optional<int> port;
  // The port, or the scheme's default (80 for http, 443 for https) when none is written.
  std::optional<int> effective_port() const;
  friend bool operator==(const WebOrigin&, const WebOrigin&) = default;
};

// Reads an Origin header value strictly: a scheme, "://", a host and an optional port, nothing
// else (no user part, path, query or fragment). Nothing for "null" or any malformed value.
std::optional<WebOrigin> parse_web_origin(std::string_view text);

// What besides the application's own origin "vireo://localhost" makes a caller local.
struct OriginRules {
  // The front-end's address when the configuration gives the front-end as an address; its pages
  // are the application's own.
  std::optional<WebOrigin> frontend_address;

  static OriginRules for_configuration(const AppConfiguration& configuration);
};

// The caller's origin as the access test sees it. `address` is the Origin header as sent (empty
// when there was none); remote grants match their address pattern against it.
struct CallerOrigin {
  bool local = false;
  std::string address;
};

// A missing, empty, "null" or malformed Origin is remote.
CallerOrigin classify_origin(const std::string* origin_header, const OriginRules& rules);

// Who is calling: the labels of its window and web view, and its origin.
struct Caller {
  std::string_view window_label;
  std::string_view webview_label;
  const CallerOrigin& origin;
};

// "plugin:<name>|<command>": the plug-in's name runs to the first "|", the command's name after it
// up to a second "|", if any.
struct PluginCommand {
  std::string plugin;
  std::string command;
  friend bool operator==(const PluginCommand&, const PluginCommand&) = default;
};
// Any name that does not begin with "plugin:".
struct AppCommand {
  std::string name;
  friend bool operator==(const AppCommand&, const AppCommand&) = default;
};
using CommandTarget = std::variant<PluginCommand, AppCommand>;
CommandTarget parse_command_target(std::string_view command);

// "Command <key> not allowed by ACL".
std::string not_allowed_text(std::string_view command);

struct AccessAdmitted {
  // The grants that admitted the call, in table order; nothing when the call was not tested.
  std::optional<std::vector<CommandGrant>> grants;
};
struct AccessRefused {
  std::string message;
};
using AccessDecision = std::variant<AccessAdmitted, AccessRefused>;

// The resolved access table behind one lock, taken for each access test and scope lookup. Safe
// from any thread; nothing writes to the table after construction.
class AccessTable {
 public:
  explicit AccessTable(ResolvedAccess access) : access_(std::move(access)) {}

  // The grants of `key` that admit the caller, in list order; empty when a denied grant matches
  // the caller's context, when none admits it, or when the key has no entry.
  std::vector<CommandGrant> resolve(std::string_view key, const Caller& caller) const;

  // The whole test for `command` as sent: plug-in commands are always held to the resolution;
  // application commands only for remote callers or when the table declares permissions for
  // them. The channel fetch command is never refused.
  AccessDecision check(std::string_view command, const Caller& caller) const;

  // Scope values for a call: the command's own, under the scope ids of the grants that admitted
  // it, and the global ones under `plugin_or_app_key` (the plug-in's name, or kAppAclKey).
  CallScopes call_scopes(std::string_view plugin_or_app_key,
                         const std::optional<std::vector<CommandGrant>>& grants) const;

 private:
  std::vector<CommandGrant> resolve_locked(std::string_view key, const Caller& caller) const;

  mutable std::mutex mutex_;
  ResolvedAccess access_;
};

}  // namespace vireo
