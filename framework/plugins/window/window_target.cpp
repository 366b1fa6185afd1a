/*
 * Resolves a command's label argument to a host window or web view, falling back to the caller's
 * own when the argument is absent or null. A read failure, such as a wrong type, passes through
 * unchanged.
 */
#include "plugins/window/window_target.hpp"

namespace vireo::plugins {

Result<Window*, CommandError> target_window(const PluginRequest& request, std::string_view key) {
  auto label = request.read<std::optional<std::string>>(key);
  if (!label) return std::move(label).error();
  const std::string wanted = label->value_or(request.source().window_label);
  if (Window* window = request.host.find_window(wanted)) return window;
  return CommandError("window \"" + wanted + "\" not found");
}

Result<Webview*, CommandError> target_webview(const PluginRequest& request, std::string_view key) {
  auto label = request.read<std::optional<std::string>>(key);
  if (!label) return std::move(label).error();
  // Web views fall back to the source's label, windows to its window_label.
  const std::string wanted = label->value_or(request.source().label);
  if (Webview* view = request.host.find_webview(wanted)) return view;
  return CommandError("webview \"" + wanted + "\" not found");
}

nlohmann::json physical_position(int x, int y) {
  return {{"x", x}, {"y", y}};
}

nlohmann::json physical_size(int width, int height) {
  return {{"width", width}, {"height", height}};
}

}  // namespace vireo::plugins
