/*
 * Finds windows for the GTK plug-ins by a linear scan of the application's window list, matching
 * either the window label or the web view id in each host's identity. target_window reads an
 * optional label argument and, when it is absent or null, uses the calling web view's window
 * label, so the default is the caller's own window. The remaining helpers build the {x, y} and
 * {width, height} objects the plug-ins answer with.
 */
#include "window/window_lookup.hpp"

namespace vireo::plugins {

gtk::WindowHost* find_window(Application::State& app, std::string_view label) {
  for (const auto& host : app.windows) {
    // The first host with a matching label wins, so a later window with the same label is never
    // found.
    if (host->identity()->window_label == label) return host.get();
  }
  return nullptr;
}

gtk::WindowHost* find_webview_host(Application::State& app, std::uint64_t webview_id) {
  for (const auto& host : app.windows) {
    if (host->identity()->id == webview_id) return host.get();
  }
  return nullptr;
}

WebKitWebView* find_web_view(Application::State& app, std::uint64_t webview_id) {
  gtk::WindowHost* host = find_webview_host(app, webview_id);
  return host == nullptr ? nullptr : host->web_view();
}

Result<gtk::WindowHost*, CommandError> target_window(const PluginRequest& request, std::string_view key) {
  auto label = request.read<std::optional<std::string>>(key);
  if (!label) return std::move(label).error();
  const std::string wanted = label->value_or(request.source().window_label);
  if (auto* host = find_window(request.app, wanted)) return host;
  return CommandError("window \"" + wanted + "\" not found");
}

int scale_factor_of(GtkWidget* widget) {
  return gtk_widget_get_scale_factor(widget);
}

nlohmann::json physical_position(int x, int y) {
  return {{"x", x}, {"y", y}};
}

nlohmann::json physical_size(int width, int height) {
  return {{"width", width}, {"height", height}};
}

}  // namespace vireo::plugins
