// The menu plug-in's GTK half: the menu tree drawn with GTK 3 widgets as menu bars and pop-up menus,
// rebuilt from the tree whenever it changes, and what predefined items do. Main thread only.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string_view>

#include "core/gobject_ptr.hpp"
#include "gtk/native.hpp"
#include "plugins/image/image_resource.hpp"
#include "plugins/menu/menu_plugin.hpp"

namespace vireo::plugins {
namespace {

// One per menu bar or pop-up, passed by reference through the recursive drawing and shared by all
// of its items. It lives only while drawing, so no handler keeps a pointer to it.
struct MenuDrawing {
  MenuClicks& clicks;
  PluginHost& host;
  std::string window_label;     // the window whose menu this is
  GtkAccelGroup* accelerators;  // nullptr: shortcuts are neither shown nor bound
};

// Declared ahead because draw_item recurses into submenus through it.
void draw_menu_items(const MenuNode& menu, GtkMenuShell* shell, const MenuDrawing& drawing);

// What a menu item's "activate" handler needs; freed with the widget.
struct Activation {
  // Points at the backend's MenuClicks rather than at the MenuDrawing, because the handler
  // outlives the drawing.
  MenuClicks* clicks;
  // Weak, so a drawn widget does not keep a node that was removed from the tree alive; the handler
  // then does nothing.
  std::weak_ptr<MenuNode> node;
  std::string window_label;
};

// For a check item, GTK's new toggled state is copied into node->checked before the click is
// reported, so the receiver sees the state after the click.
void on_activate(GtkMenuItem* item, gpointer data) {
  auto* activation = static_cast<Activation*>(data);
  auto node = activation->node.lock();
  if (!node) return;
  if (GTK_IS_CHECK_MENU_ITEM(item)) node->checked = gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item));
  activation->clicks->activated(node, activation->window_label);
}

void connect_activation(GtkWidget* item, const std::shared_ptr<MenuNode>& node, const MenuDrawing& drawing) {
  auto activation = std::make_unique<Activation>(Activation{&drawing.clicks, node, drawing.window_label});
  // Ownership of the Activation passes to the signal connection. The destroy-notify lambda wraps
  // it back in a unique_ptr, which deletes it when the handler is disconnected, for instance when
  // the widget is destroyed.
  g_signal_connect_data(
      item, "activate", G_CALLBACK(on_activate), activation.release(),
      [](gpointer data, GClosure*) { std::unique_ptr<Activation>(static_cast<Activation*>(data)); },
      static_cast<GConnectFlags>(0));
}

// The text is parsed by parse_accelerator and turned into GTK's syntax by
// toolkit_accelerator_text. Text that does not parse, or that GTK reads as key 0, leaves the item
// without a shortcut and raises no error. Pop-ups pass no group, so their items never get one.
void bind_accelerator(GtkWidget* item, const std::optional<std::string>& text, const MenuDrawing& drawing) {
  if (!text || drawing.accelerators == nullptr) return;
  auto accelerator = parse_accelerator(*text);
  if (!accelerator) return;
  guint key = 0;
  GdkModifierType modifiers{};
  gtk_accelerator_parse(toolkit_accelerator_text(*accelerator).c_str(), &key, &modifiers);
  if (key == 0) return;
  gtk_widget_add_accelerator(item, "activate", drawing.accelerators, key, modifiers, GTK_ACCEL_VISIBLE);
}

// A 16 × 16 pixbuf of an image resource's pixels, or nothing when `rid` holds no image.
GdkPixbuf* icon_pixbuf(PluginHost& host, std::uint32_t rid) {
  const auto image = host.resources().get_as<ImageResource>(rid);
  if (!image) return nullptr;
  const RgbaImage& rgba = image->image();
  // g_bytes_new copies the pixels, so the pixbuf does not depend on the resource staying in the
  // table. The rowstride is width × 4 because rows are packed, with 8 bits per channel and alpha.
  GBytesPtr bytes(g_bytes_new(rgba.pixels.data(), rgba.pixels.size()));
  auto full = GObjectPtr<GdkPixbuf>::adopt(
      gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(rgba.width),
                                static_cast<int>(rgba.height), static_cast<int>(rgba.width * 4)));
  if (!full) return nullptr;
  // Scaled to 16 × 16 whatever the aspect ratio. The caller owns the returned pixbuf, and the
  // full-size one is released when `full` goes out of scope.
  return gdk_pixbuf_scale_simple(full.get(), 16, 16, GDK_INTERP_BILINEAR);
}

// A string source is a theme icon name; any other source is an image resource id. Returns nullptr
// when that id holds no image, and the item is then drawn without an icon.
GtkWidget* icon_image(PluginHost& host, const MenuIconSource& source) {
  if (const auto* name = std::get_if<std::string>(&source)) {
    return gtk_image_new_from_icon_name(name->c_str(), GTK_ICON_SIZE_MENU);
  }
  auto pixbuf = GObjectPtr<GdkPixbuf>::adopt(icon_pixbuf(host, std::get<std::uint32_t>(source)));
  return pixbuf ? gtk_image_new_from_pixbuf(pixbuf.get()) : nullptr;
}

// A menu item whose label shows the node's text (with its mnemonic) and, beside it, its icon.
GtkWidget* labelled_item(PluginHost& host, const MenuNode& node, bool check) {
  // Only the Icon kind with an icon set takes the boxed path, so `check` matters only for the
  // plain path. An Icon item without an icon is drawn as a plain item.
  const std::string label = mnemonic_label(node.text);
  if (node.menu_kind() != MenuKind::Icon || !node.icon) {
    return check ? gtk_check_menu_item_new_with_mnemonic(label.c_str())
                 : gtk_menu_item_new_with_mnemonic(label.c_str());
  }
  GtkWidget* item = gtk_menu_item_new();
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  if (GtkWidget* image = icon_image(host, *node.icon))
    gtk_box_pack_start(GTK_BOX(box), image, FALSE, FALSE, 0);
  GtkWidget* text = gtk_accel_label_new(label.c_str());
  gtk_label_set_use_underline(GTK_LABEL(text), TRUE);
  gtk_label_set_xalign(GTK_LABEL(text), 0.0F);
  // Ties the label to the item, so the label shows whatever shortcut bind_accelerator later adds
  // to the item.
  gtk_accel_label_set_accel_widget(GTK_ACCEL_LABEL(text), item);
  gtk_box_pack_start(GTK_BOX(box), text, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(item), box);
  return item;
}

// Returns nullptr for nodes that draw nothing; draw_menu_items appends only the widgets returned.
GtkWidget* draw_item(const std::shared_ptr<MenuNode>& node, const MenuDrawing& drawing) {
  switch (node->menu_kind()) {
    case MenuKind::Menu:
      return nullptr;  // a menu is never an item
    case MenuKind::Submenu: {
      GtkWidget* item = gtk_menu_item_new_with_mnemonic(mnemonic_label(node->text).c_str());
      GtkWidget* submenu = gtk_menu_new();
      // The submenu shares the bar's accelerator group, because its items bind their shortcuts to
      // that group.
      if (drawing.accelerators != nullptr) gtk_menu_set_accel_group(GTK_MENU(submenu), drawing.accelerators);
      draw_menu_items(*node, GTK_MENU_SHELL(submenu), drawing);
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), submenu);
      // A submenu has no activation handler; disabling it greys out the whole branch beneath it.
      gtk_widget_set_sensitive(item, node->enabled);
      return item;
    }
    case MenuKind::MenuItem:
    case MenuKind::Icon:
    case MenuKind::Check: {
      const bool check = node->menu_kind() == MenuKind::Check;
      GtkWidget* item = labelled_item(drawing.host, *node, check);
      // GTK's set_active can emit "activate" when the state changes. Setting it before
      // connect_activation keeps the initial state from being reported as a click.
      if (check) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), node->checked);
      gtk_widget_set_sensitive(item, node->enabled);
      bind_accelerator(item, node->accelerator, drawing);
      connect_activation(item, node, drawing);
      return item;
    }
    case MenuKind::Predefined: {
      // Items marked as not shown here in kPredefined are left out of the menu entirely.
      if (!predefined_item_shown_here(node->predefined)) return nullptr;
      if (node->predefined == PredefinedItem::Separator) return gtk_separator_menu_item_new();
      // Predefined items take their text and shortcut from the node. No enabled flag is applied to
      // them.
      GtkWidget* item = gtk_menu_item_new_with_mnemonic(mnemonic_label(node->text).c_str());
      bind_accelerator(item, node->accelerator, drawing);
      connect_activation(item, node, drawing);
      return item;
    }
  }
  return nullptr;
}

// The name falls back from the About metadata to the manifest's product name, then to its
// identifier. The version falls back to the manifest's version, and an empty version is not set at
// all.
void show_about(PluginHost& host, GtkWindow* window, const MenuNode& node) {
  const AboutMetadata about = node.about.value_or(AboutMetadata{});
  const auto& configuration = host.manifest().configuration;
  const std::string name = about.name.value_or(configuration.product_name.value_or(configuration.identifier));
  const std::string version = about.version.value_or(configuration.version.value_or(""));
  GtkWidget* dialog = gtk_about_dialog_new();
  auto* d = GTK_ABOUT_DIALOG(dialog);
  gtk_about_dialog_set_program_name(d, name.c_str());
  if (!version.empty()) gtk_about_dialog_set_version(d, version.c_str());
  if (about.comments) gtk_about_dialog_set_comments(d, about.comments->c_str());
  if (about.copyright) gtk_about_dialog_set_copyright(d, about.copyright->c_str());
  if (about.license) gtk_about_dialog_set_license(d, about.license->c_str());
  if (about.website) gtk_about_dialog_set_website(d, about.website->c_str());
  if (about.website_label) gtk_about_dialog_set_website_label(d, about.website_label->c_str());
  if (!about.authors.empty()) {
    std::vector<const char*> authors;
    for (const auto& author : about.authors) authors.push_back(author.c_str());
    // GTK reads the authors array up to this NULL terminator.
    authors.push_back(nullptr);
    gtk_about_dialog_set_authors(d, authors.data());
  }
  gtk_window_set_transient_for(GTK_WINDOW(dialog), window);
  // Any response, including closing the window, destroys the dialog.
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(dialog);
}

void draw_menu_items(const MenuNode& menu, GtkMenuShell* shell, const MenuDrawing& drawing) {
  for (const auto& child : menu.children()) {
    if (GtkWidget* item = draw_item(child, drawing)) gtk_menu_shell_append(shell, item);
  }
}

// Editing items become WebKit editing commands on the window's web view, and window items become
// Window actions. Any item without a case returns without doing anything.
void run_predefined(PluginHost& host, Window& target, const MenuNode& node) {
  const auto edit = [&](const char* command) {
    webkit_web_view_execute_editing_command(gtk::native_web_view(target.webview()), command);
  };
  switch (node.predefined) {
    case PredefinedItem::Copy:
      return edit(WEBKIT_EDITING_COMMAND_COPY);
    case PredefinedItem::Cut:
      return edit(WEBKIT_EDITING_COMMAND_CUT);
    case PredefinedItem::Paste:
      return edit(WEBKIT_EDITING_COMMAND_PASTE);
    case PredefinedItem::SelectAll:
      return edit(WEBKIT_EDITING_COMMAND_SELECT_ALL);
    case PredefinedItem::Undo:
      return edit(WEBKIT_EDITING_COMMAND_UNDO);
    case PredefinedItem::Redo:
      return edit(WEBKIT_EDITING_COMMAND_REDO);
    case PredefinedItem::Minimize:
      return target.act(WindowAction::Minimize);
    case PredefinedItem::Maximize:
      return target.act(WindowAction::ToggleMaximize);
    case PredefinedItem::Fullscreen:
      // Toggles by reading the window's current fullscreen state and setting the opposite.
      return target.set(WindowSetting::Fullscreen, !target.is(WindowQuery::Fullscreen));
    case PredefinedItem::CloseWindow:
      return target.act(WindowAction::Close);
    case PredefinedItem::About:
      return show_about(host, gtk::native_window(target), node);
    default:
      return;  // separators and the items this platform leaves out
  }
}

class GtkMenuBackend final : public MenuBackend {
 public:
  explicit GtkMenuBackend(MenuClicks& clicks) : clicks_(clicks) {}
  GtkMenuBackend(const GtkMenuBackend&) = delete;
  GtkMenuBackend& operator=(const GtkMenuBackend&) = delete;
  // Only the last pop-up is held, so only that one is destroyed here.
  ~GtkMenuBackend() override {
    if (popup_) gtk_widget_destroy(popup_.get());
  }

  // A null menu removes the bar. Otherwise the whole bar and a fresh accelerator group are rebuilt
  // on every call, and both are handed to set_menu_bar; the local pointer drops its own reference
  // on return.
  void show_menu_bar(PluginHost& host, Window& window, const std::shared_ptr<MenuNode>& menu) override {
    if (!menu) {
      gtk::set_menu_bar(window, nullptr, nullptr);
      return;
    }
    auto accelerators = GObjectPtr<GtkAccelGroup>::adopt(gtk_accel_group_new());
    GtkWidget* bar = gtk_menu_bar_new();
    draw_menu_items(*menu, GTK_MENU_SHELL(bar),
                    MenuDrawing{clicks_, host, window.label(), accelerators.get()});
    gtk::set_menu_bar(window, bar, accelerators.get());
  }

  // A pop-up needs a realized window, one with a GdkWindow, that is also mapped, since popup
  // places the menu relative to that GdkWindow.
  std::optional<std::string> popup_refusal(Window& target) override {
    GtkWidget* window = GTK_WIDGET(gtk::native_window(target));
    if (gtk_widget_get_window(window) == nullptr || !gtk_widget_get_mapped(window)) {
      return "window \"" + target.label() + "\" is not shown, so no menu can pop up in it";
    }
    return std::nullopt;
  }

  void popup(PluginHost& host, Window& target, const MenuNode& menu, std::optional<PopupPoint> at) override {
    GtkWidget* window = GTK_WIDGET(gtk::native_window(target));
    GdkWindow* gdk_window = gtk_widget_get_window(window);
    GdkRectangle rect{0, 0, 1, 1};
    if (at) {
      // Physical coordinates are divided by the scale factor to get logical ones; at scale 2, x =
      // 300 becomes 150. Without a point, the pointer's position in the window is used, and the
      // rectangle stays at 0, 0 when there is no seat or pointer.
      const double scale = at->physical ? gtk_widget_get_scale_factor(window) : 1.0;
      rect.x = static_cast<int>(at->x / scale);
      rect.y = static_cast<int>(at->y / scale);
    } else {
      GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(window));
      if (GdkDevice* pointer = seat == nullptr ? nullptr : gdk_seat_get_pointer(seat)) {
        gdk_window_get_device_position(gdk_window, pointer, &rect.x, &rect.y, nullptr);
      }
    }
    // The previous pop-up is destroyed first. popup_ holds a reference, so the new menu stays
    // alive while it is shown.
    if (popup_) gtk_widget_destroy(popup_.get());
    popup_ = GObjectPtr<GtkWidget>::retain(gtk_menu_new());
    // Pop-ups are drawn without an accelerator group, so their items show and bind no shortcuts.
    draw_menu_items(menu, GTK_MENU_SHELL(popup_.get()), MenuDrawing{clicks_, host, target.label(), nullptr});
    gtk_widget_show_all(popup_.get());
    gtk_menu_attach_to_widget(GTK_MENU(popup_.get()), window, nullptr);
    gtk_menu_popup_at_rect(GTK_MENU(popup_.get()), gdk_window, &rect, GDK_GRAVITY_NORTH_WEST,
                           GDK_GRAVITY_NORTH_WEST, nullptr);
  }

  void run_predefined(PluginHost& host, Window& window, const MenuNode& node) override {
    plugins::run_predefined(host, window, node);
  }

 private:
  // A reference: the backend must not outlive the MenuClicks it was made with.
  MenuClicks& clicks_;
  GObjectPtr<GtkWidget> popup_;
};

}  // namespace

std::unique_ptr<MenuBackend> make_menu_backend(MenuClicks& clicks) {
  return std::make_unique<GtkMenuBackend>(clicks);
}

}  // namespace vireo::plugins
