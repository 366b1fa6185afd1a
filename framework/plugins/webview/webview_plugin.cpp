// The "webview" plug-in: the web views of the application, their place and size within their
// window in physical pixels, and the developer tools. Commands take an optional "label" naming the
// web view; the caller's own web view is the default.
#include <array>

#include "builtin/builtin_plugins.hpp"
#include "window/window_lookup.hpp"

namespace vireo::plugins {
namespace {

using nlohmann::json;

constexpr std::string_view kPlugin = "webview";

Result<gtk::WindowHost*, CommandError> target_webview(const PluginRequest& request) {
  auto label = request.read<std::optional<std::string>>("label");
  if (!label) return std::move(label).error();
  const std::string wanted = label->value_or(request.source().label);
  for (const auto& host : request.app.windows) {
    if (host->identity()->label == wanted) return host.get();
  }
  return CommandError("webview \"" + wanted + "\" not found");
}

template <class Body>
PluginAnswer with_webview(const PluginRequest& request, Body body) {
  auto host = target_webview(request);
  if (!host) return failure(std::move(host).error());
  return body(**host);
}

PluginAnswer get_all_webviews(const PluginRequest& request) {
  json list = json::array();
  for (const auto& host : request.app.windows) {
    list.push_back({{"label", host->identity()->label}, {"windowLabel", host->identity()->window_label}});
  }
  return list;
}

// Where the web view sits in its window's client area (below the menu bar, if there is one).
PluginAnswer webview_position(const PluginRequest& request) {
  return with_webview(request, [](gtk::WindowHost& host) -> PluginAnswer {
    GtkWidget* view = GTK_WIDGET(host.web_view());
    int x = 0, y = 0;
    if (!gtk_widget_translate_coordinates(view, GTK_WIDGET(host.window()), 0, 0, &x, &y)) x = y = 0;
    const int scale = scale_factor_of(view);
    return physical_position(x * scale, y * scale);
  });
}

PluginAnswer webview_size(const PluginRequest& request) {
  return with_webview(request, [](gtk::WindowHost& host) -> PluginAnswer {
    GtkWidget* view = GTK_WIDGET(host.web_view());
    const int scale = scale_factor_of(view);
    return physical_size(gtk_widget_get_allocated_width(view) * scale,
                         gtk_widget_get_allocated_height(view) * scale);
  });
}

// Opens the inspector, or closes it when it is open. A web view whose settings leave the developer
// tools off keeps them off: the answer says so, and nothing opens.
PluginAnswer internal_toggle_devtools(const PluginRequest& request) {
  return with_webview(request, [](gtk::WindowHost& host) -> PluginAnswer {
    WebKitWebView* view = host.web_view();
    if (!webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(view))) {
      return failure("the developer tools are disabled for webview \"" + host.identity()->label + "\"");
    }
    WebKitWebInspector* inspector = webkit_web_view_get_inspector(view);
    if (webkit_web_inspector_get_web_view(inspector) != nullptr) {
      webkit_web_inspector_close(inspector);
    } else {
      webkit_web_inspector_show(inspector);
    }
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
