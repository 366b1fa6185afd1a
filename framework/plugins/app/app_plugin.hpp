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
// acknowledged, and never called; removing one that is not there does nothing. A page removes only
// its own listeners, and its listeners end with it. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "plugins/plugin_request.hpp"
#include "vireo/app.hpp"

namespace vireo::plugins {

class AppPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "app"; }
  Status initialize(PluginHost&, const nlohmann::json&) override { return ok_status(); }
  bool handle(std::string_view command, CommandCall& call, PluginHost& host) override;
  void page_ended(std::uint64_t webview_id) override;

  // How many listeners the pages hold now.
  std::size_t listener_count() const { return listeners_.size(); }

 private:
  struct AppListener {
    std::uint64_t webview_id = 0;
    std::string event;
    std::uint32_t handler = 0;
  };

  PluginAnswer version(const PluginRequest& r);
  PluginAnswer product_name(const PluginRequest& r);
  PluginAnswer identifier(const PluginRequest& r);
  PluginAnswer vireo_version(const PluginRequest& r);
  PluginAnswer bundle_type(const PluginRequest& r);
  PluginAnswer supports_multiple_windows(const PluginRequest& r);
  PluginAnswer register_listener(const PluginRequest& r);
  PluginAnswer remove_listener(const PluginRequest& r);

  std::map<std::uint32_t, AppListener> listeners_;
  std::uint32_t next_id_ = 1;
};

std::unique_ptr<Plugin> make_app_plugin();

}  // namespace vireo::plugins
