// The "resources" plug-in: pages release the native objects they hold by id (images, menus, ...).
//
//   close {rid} -> null; an error when no resource has that id (never made, or closed already)
#include <array>
#include <memory>

#include "plugins/plugin_request.hpp"
#include "plugins/resources/resources_plugin.hpp"

namespace vireo::plugins {
namespace {

PluginAnswer close(const PluginRequest& request) {
  auto rid = request.read<std::uint32_t>("rid");
  if (!rid) return failure(std::move(rid).error());
  if (!request.host.resources().close(*rid)) return failure("no resource with id " + std::to_string(*rid));
  return nlohmann::json();
}

constexpr std::array kCommands{CommandEntry<PluginHandler>{"close", close}};

}  // namespace

std::unique_ptr<Plugin> make_resources_plugin() {
  return std::make_unique<TablePlugin>("resources", kCommands);
}

}  // namespace vireo::plugins
