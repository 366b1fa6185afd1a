// The "menu" plug-in: pages build menus and menu items (held as resources by id), read them back,
// change them, pop them up, and make them the menu bar of one window or of every window. A click
// runs the item's page-side handler in the web view that made it and is announced as the event
// "vireo:menu-event" with the item's id.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/plugin_host.hpp"
#include "plugins/menu/menu_model.hpp"

namespace vireo::plugins {

// Where the portable part hears of clicks.
class MenuClicks {
 public:
  virtual ~MenuClicks() = default;
  // A click on `node` (a check item has already taken its new state) in window `window_label`.
  virtual void activated(const std::shared_ptr<MenuNode>& node, const std::string& window_label) = 0;
};

// A point in a window's client area; physical pixels unless `physical` is false.
struct PopupPoint {
  double x = 0;
  double y = 0;
  bool physical = false;
};

// The backend's half of the menu plug-in: draws the tree as menu bars and pop-up menus (rebuilt
// from the tree whenever it changes) and does what predefined items do. Main thread only.
class MenuBackend {
 public:
  virtual ~MenuBackend() = default;
  // Shows `menu`'s items as `window`'s menu bar; nullptr takes the window's menu bar away.
  virtual void show_menu_bar(PluginHost& host, Window& window, const std::shared_ptr<MenuNode>& menu) = 0;
  // Why no menu can pop up in `window` now, or nothing.
  virtual std::optional<std::string> popup_refusal(Window& window) = 0;
  // Pops `menu` up at `at`, or at the pointer.
  virtual void popup(PluginHost& host, Window& window, const MenuNode& menu,
                     std::optional<PopupPoint> at) = 0;
  // What a predefined item other than Quit does when clicked in `window`'s menu.
  virtual void run_predefined(PluginHost& host, Window& window, const MenuNode& node) = 0;
};

using MenuBackendFactory = std::function<std::unique_ptr<MenuBackend>(MenuClicks& clicks)>;

// The plug-in drawing with the backend half that `factory` makes, which tells the plug-in of clicks.
std::unique_ptr<Plugin> make_menu_plugin(MenuBackendFactory factory);
// The backend's half: GTK menu widgets (menu_gtk.cpp).
std::unique_ptr<MenuBackend> make_menu_backend(MenuClicks& clicks);

}  // namespace vireo::plugins
