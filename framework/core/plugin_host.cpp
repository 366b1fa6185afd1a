/*
 * Provides lookups over the host's window list. Each lookup is a linear scan in creation order
 * that returns the first match. Web views are reached through the window that owns each one.
 */
#include "core/plugin_host.hpp"

namespace vireo {

Window* PluginHost::find_window(std::string_view label) {
  for (Window* window : windows()) {
    if (window->label() == label) return window;
  }
  return nullptr;
}

Webview* PluginHost::find_webview(std::string_view label) {
  for (Window* window : windows()) {
    if (window->webview().identity().label == label) return &window->webview();
  }
  return nullptr;
}

Webview* PluginHost::webview_with_id(std::uint64_t id) {
  for (Window* window : windows()) {
    if (window->webview().identity().id == id) return &window->webview();
  }
  return nullptr;
}

}  // namespace vireo
