// The "app" plug-in: what the application is, and app-level listeners.
//
//   version                    -> the configuration's version, else the package's ("1.0.0")
//   name                       -> the product name, else the package's display name
//   identifier                 -> the configuration's identifier
//   vireo_version              -> the framework's version (core/version.hpp)
//   bundle_type                -> null: this program runs as built, not from an installed package
//                                 (no AppImage, deb or rpm), so it has no bundle type
//   supports_multiple_windows  -> true: GTK windows are independent top-level windows
//   register_listener {event, handler: callback id} -> the listener's id
//   remove_listener   {event, id}                    -> null
//
// App-level listeners are for events of the application as a whole that a platform sends (such
// as a mobile system's back button). GTK on Linux sends none, so the listeners are kept and
// acknowledged, and never called; removing one that is not there does nothing.
#include <array>
#include <map>
#include <memory>

#include "core/version.hpp"
#include "plugins/app/app_plugin.hpp"
#include "plugins/event/event_plugin.hpp"
#include "plugins/plugin_request.hpp"

namespace vireo::plugins {
namespace {

using nlohmann::json;

class AppPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "app"; }
  Status initialize(PluginHost&, const json&) override { return ok_status(); }
  bool handle(std::string_view command, CommandCall& call, PluginHost& host) override;

 private:
  struct AppListener {
    std::uint64_t webview_id = 0;
    std::string event;
    std::uint32_t handler = 0;
  };

  PluginAnswer version(const PluginRequest& r) {
    const ApplicationManifest& m = r.host.manifest();
    return json(m.configuration.version.value_or(m.package.version.to_string()));
  }
  PluginAnswer product_name(const PluginRequest& r) {
    const ApplicationManifest& m = r.host.manifest();
    return json(m.configuration.product_name.value_or(m.package.display_name));
  }
  PluginAnswer identifier(const PluginRequest& r) { return json(r.host.manifest().configuration.identifier); }
  PluginAnswer vireo_version(const PluginRequest&) { return json(kVireoVersion); }
  PluginAnswer bundle_type(const PluginRequest&) { return json(); }
  PluginAnswer supports_multiple_windows(const PluginRequest&) { return json(true); }

  PluginAnswer register_listener(const PluginRequest& r) {
    auto event = read_event_name(r);
    if (!event) return failure(std::move(event).error());
    auto handler = r.read<std::uint32_t>("handler");
    if (!handler) return failure(std::move(handler).error());
    const std::uint32_t id = next_id_++;
    listeners_.emplace(id, AppListener{r.source().id, std::move(event).value(), *handler});
    return json(id);
  }

  PluginAnswer remove_listener(const PluginRequest& r) {
    auto event = r.read<std::string>("event");
    if (!event) return failure(std::move(event).error());
    auto id = r.read<std::uint32_t>("id");
    if (!id) return failure(std::move(id).error());
    // A page removes only its own listeners.
    const auto it = listeners_.find(*id);
    if (it != listeners_.end() && it->second.event == *event && it->second.webview_id == r.source().id) {
      listeners_.erase(it);
    }
    return json();
  }

  std::map<std::uint32_t, AppListener> listeners_;
  std::uint32_t next_id_ = 1;
};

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
  return answer_from_table(kCommands, PluginRequest{name(), command, call, host}, *this);
}

}  // namespace

std::unique_ptr<Plugin> make_app_plugin() {
  return std::make_unique<AppPlugin>();
}

}  // namespace vireo::plugins
