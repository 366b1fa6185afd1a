/*
 * Answers the "app" plug-in's commands. handle hands a constant table of command names and member
 * functions, with a PluginRequest built from the call, to answer_from_table. The manifest queries
 * read the host's manifest on every call, so a change to it shows in the next answer.
 * register_listener and remove_listener keep listeners_ keyed by ids taken from next_id_, and
 * page_ended drops the listeners of a page that ends.
 */
#include "plugins/app/app_plugin.hpp"

#include <array>

#include "core/version.hpp"
#include "plugins/event/event_plugin.hpp"

namespace vireo::plugins {

using nlohmann::json;

// The package's version text is built on every call, even when the configuration's version is
// used, because value_or takes its argument already evaluated.
PluginAnswer AppPlugin::version(const PluginRequest& r) {
  const ApplicationManifest& m = r.host.manifest();
  return json(m.configuration.version.value_or(m.package.version.to_string()));
}

PluginAnswer AppPlugin::product_name(const PluginRequest& r) {
  const ApplicationManifest& m = r.host.manifest();
  return json(m.configuration.product_name.value_or(m.package.display_name));
}

PluginAnswer AppPlugin::identifier(const PluginRequest& r) {
  return json(r.host.manifest().configuration.identifier);
}

PluginAnswer AppPlugin::vireo_version(const PluginRequest&) {
  return json(kVireoVersion);
}

PluginAnswer AppPlugin::bundle_type(const PluginRequest&) {
  return json();
}

PluginAnswer AppPlugin::supports_multiple_windows(const PluginRequest&) {
  return json(true);
}

// The event name is checked before the handler is read, so a request with a bad name and no
// handler reports the name.
PluginAnswer AppPlugin::register_listener(const PluginRequest& r) {
  auto event = read_event_name(r);
  if (!event) return failure(std::move(event).error());
  auto handler = r.read<std::uint32_t>("handler");
  if (!handler) return failure(std::move(handler).error());
  // Ids start at 1 and only grow, so removing a listener never frees its id for reuse.
  const std::uint32_t id = next_id_++;
  listeners_.emplace(id, AppListener{r.source().id, std::move(event).value(), *handler});
  return json(id);
}

PluginAnswer AppPlugin::remove_listener(const PluginRequest& r) {
  auto event = r.read<std::string>("event");
  if (!event) return failure(std::move(event).error());
  auto id = r.read<std::uint32_t>("id");
  if (!id) return failure(std::move(id).error());
  const auto it = listeners_.find(*id);
  // All three must match: a wrong event name or another page's request leaves the listener in
  // place and still answers null.
  if (it != listeners_.end() && it->second.event == *event && it->second.webview_id == r.source().id) {
    listeners_.erase(it);
  }
  return json();
}

// Drops every listener that the ended web view registered; other pages' listeners stay.
void AppPlugin::page_ended(std::uint64_t webview_id) {
  std::erase_if(listeners_,
                [webview_id](const auto& entry) { return entry.second.webview_id == webview_id; });
}

bool AppPlugin::handle(std::string_view command, CommandCall& call, PluginHost& host) {
  using Command = CommandEntry<PluginAnswer (AppPlugin::*)(const PluginRequest&)>;
  static constexpr std::array kCommands{
      Command{"version", &AppPlugin::version},
      Command{"name", &AppPlugin::product_name},
      Command{"identifier", &AppPlugin::identifier},
      Command{"vireo_version", &AppPlugin::vireo_version},
      Command{"bundle_type", &AppPlugin::bundle_type},
      Command{"supports_multiple_windows", &AppPlugin::supports_multiple_windows},
      Command{"register_listener", &AppPlugin::register_listener},
      Command{"remove_listener", &AppPlugin::remove_listener},
  };
  // The request carries name(), "app", beside the command.
  return answer_from_table(kCommands, PluginRequest{name(), command, call, host}, *this);
}

std::unique_ptr<Plugin> make_app_plugin() {
  return std::make_unique<AppPlugin>();
}

}  // namespace vireo::plugins
