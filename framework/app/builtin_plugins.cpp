/*
 * Makes the framework's built-in plug-ins in a fixed order, each from its own factory.
 */
#include "app/builtin_plugins.hpp"

#include "plugins/app/app_plugin.hpp"
#include "plugins/channel/channel_plugin.hpp"
#include "plugins/event/event_plugin.hpp"
#include "plugins/image/image_plugin.hpp"
#include "plugins/menu/menu_plugin.hpp"
#include "plugins/path/path_plugin.hpp"
#include "plugins/resources/resources_plugin.hpp"
#include "plugins/webview/webview_plugin.hpp"
#include "plugins/window/window_plugin.hpp"

namespace vireo {

std::vector<std::unique_ptr<Plugin>> make_builtin_plugins() {
  std::vector<std::unique_ptr<Plugin>> list;
  list.push_back(plugins::make_path_plugin());
  list.push_back(plugins::make_event_plugin());
  list.push_back(plugins::make_window_plugin());
  list.push_back(plugins::make_webview_plugin());
  list.push_back(plugins::make_app_plugin());
  list.push_back(plugins::make_resources_plugin());
  list.push_back(plugins::make_image_plugin(plugins::make_image_backend()));
  // The menu plug-in receives the factory make_menu_backend itself, whereas the image plug-in
  // receives a backend already made here.
  list.push_back(plugins::make_menu_plugin(plugins::make_menu_backend));
  // Pushed last, as the builtin list in Parts is documented to end with the channel plug-in.
  list.push_back(plugins::make_channel_plugin());
  return list;
}

}  // namespace vireo
