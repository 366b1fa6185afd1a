// Drawing the menu tree with GTK 3 widgets: menu bars for windows and pop-up menus. The widgets
// are rebuilt from the tree whenever it changes; a click reaches the sink with the node clicked
// and the window whose menu it was. Main thread only.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "app_state.hpp"
#include "vireo/menu_model.hpp"

namespace vireo::plugins {

class MenuSink {
 public:
  virtual ~MenuSink() = default;
  // A click on `node` (a check item has already taken its new state) in window `window_label`.
  virtual void activated(const std::shared_ptr<MenuNode>& node, const std::string& window_label) = 0;
};

struct MenuDrawing {
  MenuSink& sink;
  Application::State& app;
  std::string window_label;     // the window whose menu this is
  GtkAccelGroup* accelerators;  // nullptr: shortcuts are neither shown nor bound
};

// Appends widgets for `menu`'s items to `shell` (a GtkMenuBar or GtkMenu).
void draw_menu_items(const MenuNode& menu, GtkMenuShell* shell, const MenuDrawing& drawing);

// A 16 × 16 pixbuf of an image resource's pixels, or nothing when `rid` holds no image.
GdkPixbuf* icon_pixbuf(Application::State& app, std::uint32_t rid);
// True when `rid` holds an image that menu icons can show.
bool is_image_resource(Application::State& app, std::uint32_t rid);

// What a predefined item does when clicked in `window_label`'s menu.
void run_predefined(Application::State& app, const MenuNode& node, const std::string& window_label);

}  // namespace vireo::plugins
