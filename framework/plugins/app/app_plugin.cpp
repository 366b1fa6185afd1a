// The "app" plug-in: what the application is, and app-level listeners.
//
//   version                    -> the configuration's version, else the package's ("1.0.0")
//   name                       -> the product name, else the package's display name
//   identifier                 -> the configuration's identifier
//   vireo_version              -> the framework's version (vireo/version.hpp)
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

#include "app_state.hpp"
#include "builtin/builtin_plugins.hpp"
#include "builtin/plugin_call.hpp"
#include "vireo/events.hpp"
#include "vireo/version.hpp"

namespace vireo::plugins {
namespace {

class AppPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "app"; }
  Status initialize(AppHandle&, const nlohmann::json&) override { return ok_status(); }

  bool handle(std::string_view command, CommandCall& call, AppHandle& app) override {
    using Handler = void (AppPlugin::*)(PluginCall&, const ApplicationManifest&);
    static constexpr std::array<CommandEntry<Handler>, 8> kCommands{{
        {"version", &AppPlugin::version},
        {"name", &AppPlugin::product_name},
        {"identifier", &AppPlugin::identifier},
        {"vireo_version", &AppPlugin::vireo_version},
        {"bundle_type", &AppPlugin::bundle_type},
        {"supports_multiple_windows", &AppPlugin::supports_multiple_windows},
        {"register_listener", &AppPlugin::register_listener},
        {"remove_listener", &AppPlugin::remove_listener},
    }};
    const Handler* handler = find_command<Handler>(kCommands, command);
    if (handler == nullptr) return false;
    PluginCall plugin_call(name(), command, call);
    (this->**handler)(plugin_call, app.manifest());
    return true;
  }

 private:
  struct AppListener {
    std::uint64_t webview_id = 0;
    std::string event;
    std::uint32_t handler = 0;
  };

  void version(PluginCall& call, const ApplicationManifest& m) {
    call.reply(m.configuration.version.value_or(m.package.version.to_string()));
  }
  void product_name(PluginCall& call, const ApplicationManifest& m) {
    call.reply(m.configuration.product_name.value_or(m.package.display_name));
  }
  void identifier(PluginCall& call, const ApplicationManifest& m) { call.reply(m.configuration.identifier); }
  void vireo_version(PluginCall& call, const ApplicationManifest&) { call.reply(kVireoVersion); }
  void bundle_type(PluginCall& call, const ApplicationManifest&) { call.reply(nullptr); }
  void supports_multiple_windows(PluginCall& call, const ApplicationManifest&) { call.reply(true); }

  void register_listener(PluginCall& call, const ApplicationManifest&) {
    auto event = call.argument<std::string>("event");
    if (!event) return call.fail(std::move(event).error());
    if (!is_valid_event_name(*event)) return call.fail(invalid_event_name_text(*event));
    auto handler = call.argument<std::uint32_t>("handler");
    if (!handler) return call.fail(std::move(handler).error());
    const std::uint32_t id = next_id_++;
    listeners_.emplace(id, AppListener{call.source()->id, std::move(event).value(), *handler});
    call.reply(id);
  }

  void remove_listener(PluginCall& call, const ApplicationManifest&) {
    auto event = call.argument<std::string>("event");
    if (!event) return call.fail(std::move(event).error());
    auto id = call.argument<std::uint32_t>("id");
    if (!id) return call.fail(std::move(id).error());
    // A page removes only its own listeners.
    const auto it = listeners_.find(*id);
    if (it != listeners_.end() && it->second.event == *event && it->second.webview_id == call.source()->id) {
      listeners_.erase(it);
    }
    call.reply(nullptr);
  }

  std::map<std::uint32_t, AppListener> listeners_;
  std::uint32_t next_id_ = 1;
};

}  // namespace

std::unique_ptr<Plugin> make_app_plugin() {
  return std::make_unique<AppPlugin>();
}

}  // namespace vireo::plugins
