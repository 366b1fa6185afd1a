// The "webview" plug-in: the web views of the application, their place and size within their
// window in physical pixels, and the developer tools. Commands take an optional "label" naming the
// web view; the caller's own web view is the default.
#include "plugins/webview/webview_plugin.hpp"

#include <array>

#include "plugins/window/window_target.hpp"

namespace vireo::plugins {
namespace {

using nlohmann::json;

constexpr std::string_view kPlugin = "webview";

template <class Body>
PluginAnswer with_webview(const PluginRequest& request, Body body) {
  auto view = target_webview(request);
  if (!view) return failure(std::move(view).error());
  return body(**view);
}

PluginAnswer get_all_webviews(const PluginRequest& request) {
  json list = json::array();
  for (Window* window : request.host.windows()) {
    const WebviewIdentity& identity = window->webview().identity();
    list.push_back({{"label", identity.label}, {"windowLabel", identity.window_label}});
  }
  return list;
}

// Where the web view sits in its window's client area (below the menu bar, if there is one).
PluginAnswer webview_position(const PluginRequest& request) {
  return with_webview(request, [](Webview& view) -> PluginAnswer {
    const PixelRect r = view.bounds();
    return physical_position(r.x, r.y);
  });
}

PluginAnswer webview_size(const PluginRequest& request) {
  return with_webview(request, [](Webview& view) -> PluginAnswer {
    const PixelRect r = view.bounds();
    return physical_size(r.width, r.height);
  });
}

// Opens the inspector, or closes it when it is open. A web view whose settings leave the developer
// tools off keeps them off: the answer says so, and nothing opens.
PluginAnswer internal_toggle_devtools(const PluginRequest& request) {
  return with_webview(request, [](Webview& view) -> PluginAnswer {
    if (!view.devtools_enabled()) {
      return failure("the developer tools are disabled for webview \"" + view.identity().label + "\"");
    }
    view.toggle_devtools();
    return json();
  });
}

using Command = CommandEntry<PluginHandler>;

constexpr std::array kCommands{
    Command{"get_all_webviews", get_all_webviews},
    Command{"webview_position", webview_position},
    Command{"webview_size", webview_size},
    Command{"internal_toggle_devtools", internal_toggle_devtools},
};

}  // namespace

std::unique_ptr<Plugin> make_webview_plugin() {
  return std::make_unique<TablePlugin>(kPlugin, kCommands);
}

}  // namespace vireo::plugins
