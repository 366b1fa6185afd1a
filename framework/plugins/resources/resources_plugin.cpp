// The "resources" plug-in: pages release the native objects they hold by id (images, menus, ...).
//
//   close {rid} -> null; an error when no resource has that id (never made, or closed already)
#include <memory>

#include "app_state.hpp"
#include "builtin/builtin_plugins.hpp"
#include "builtin/plugin_call.hpp"

namespace vireo::plugins {
namespace {

class ResourcesPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "resources"; }
  Status initialize(AppHandle&, const nlohmann::json&) override { return ok_status(); }
  bool handle(std::string_view command, CommandCall& call, AppHandle& app) override {
    if (command != "close") return false;
    PluginCall plugin_call(name(), command, call);
    auto rid = plugin_call.argument<std::uint32_t>("rid");
    if (!rid) {
      plugin_call.fail(std::move(rid).error());
    } else if (!state_of(app).record.resources.close(*rid)) {
      plugin_call.fail("no resource with id " + std::to_string(*rid));
    } else {
      plugin_call.reply(nullptr);
    }
    return true;
  }
};

}  // namespace

std::unique_ptr<Plugin> make_resources_plugin() {
  return std::make_unique<ResourcesPlugin>();
}

}  // namespace vireo::plugins
