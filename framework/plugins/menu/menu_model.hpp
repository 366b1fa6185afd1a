// Menus and menu items as pages build them: a tree of nodes held by id in the application's
// resource table. The toolkit's menu widgets are drawn from this tree; the tree is what commands
// read back. Main thread only (the menu plug-in's commands and the toolkit's signals run there).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/accelerator.hpp"
#include "core/resource_table.hpp"
#include "vireo/result.hpp"

namespace vireo {

// A menu bar or pop-up menu ("Menu"), a submenu, and the four kinds of item.
enum class MenuKind { Menu, Submenu, MenuItem, Check, Icon, Predefined };

// "Menu", "Submenu", "MenuItem", "Check", "Icon", "Predefined".
std::string_view menu_kind_name(MenuKind kind);
std::optional<MenuKind> parse_menu_kind(std::string_view name);

// Items with a standard meaning, drawn with the standard text and shortcut.
enum class PredefinedItem {
  Separator,
  Copy,
  Cut,
  Paste,
  SelectAll,
  Undo,
  Redo,
  Minimize,
  Maximize,
  Fullscreen,
  Hide,
  HideOthers,
  ShowAll,
  CloseWindow,
  Quit,
  About,
  Services,
  BringAllToFront,
};

// The item pages name "Separator", "Copy", ..., "BringAllToFront".
std::optional<PredefinedItem> parse_predefined_item(std::string_view name);
// "Copy", "Select All", "Close Window", "About <app>" (or "About" without a name), ...
std::string default_predefined_text(PredefinedItem item, std::string_view app_name);
// "CmdOrCtrl+C" for Copy and the like; nothing for items without a standard shortcut.
std::optional<std::string> default_predefined_accelerator(PredefinedItem item);
// Hide, HideOthers, ShowAll, Services and BringAllToFront act on the macOS application as a whole;
// this platform has nothing they could do, so menus here leave them out.
bool predefined_item_shown_here(PredefinedItem item);

// What the About item shows; absent fields are left out of the dialog.
struct AboutMetadata {
  std::optional<std::string> name;
  std::optional<std::string> version;
  std::optional<std::string> comments;
  std::optional<std::string> copyright;
  std::optional<std::string> license;
  std::optional<std::string> website;
  std::optional<std::string> website_label;
  std::vector<std::string> authors;
};

// An item's icon: an image held as a resource, or an icon of the desktop's icon theme by name.
using MenuIconSource = std::variant<std::uint32_t, std::string>;

// The page-side callback that a click on an item runs, in the web view that made the item.
struct MenuHandler {
  std::uint64_t webview_id = 0;
  std::uint32_t callback = 0;
};

class MenuNode final : public Resource {
 public:
  explicit MenuNode(MenuKind kind) : kind_(kind) {}

  // "menu" for menus and submenus, "menu item" for the others.
  std::string_view kind() const override;
  MenuKind menu_kind() const { return kind_; }
  bool is_container() const { return kind_ == MenuKind::Menu || kind_ == MenuKind::Submenu; }

  std::uint32_t rid = 0;  // its id in the resource table
  std::string id;         // the page's name for it, reported with its clicks
  std::string text;
  bool enabled = true;
  bool checked = false;                    // Check items
  std::optional<std::string> accelerator;  // as the page wrote it
  std::optional<MenuIconSource> icon;      // Icon items
  PredefinedItem predefined = PredefinedItem::Separator;
  std::optional<AboutMetadata> about;  // the About item's own metadata
  std::optional<MenuHandler> handler;

  const std::vector<std::shared_ptr<MenuNode>>& children() const { return children_; }

  // Puts `item` at `position` (0 to the number of children). Errors of kind "Menu": this node holds
  // no items, the position is past the end, `item` is a Menu (a menu goes in no other), or `item`
  // is this node or holds it (a menu would contain itself).
  Status insert(std::size_t position, std::shared_ptr<MenuNode> item);
  // Removes the first occurrence of `item`; false when it is not a child.
  bool remove(const MenuNode& item);
  // Removes and returns the child at `position`; nothing when there is none.
  std::shared_ptr<MenuNode> remove_at(std::size_t position);
  // The first node with this id among the descendants, depth first.
  std::shared_ptr<MenuNode> find(std::string_view id) const;
  // True when `node` is this node or one of its descendants.
  bool holds(const MenuNode& node) const;

 private:
  MenuKind kind_;
  std::vector<std::shared_ptr<MenuNode>> children_;
};

// An inline item description in an "items" list, or a reference to a node by resource id (a bare
// number or [rid, kind]).
struct MenuItemReference {
  std::uint32_t rid = 0;
  std::optional<MenuKind> kind;  // when given, the node must be of this kind
};
struct MenuOptions;
using MenuItemSpec = std::variant<MenuItemReference, std::shared_ptr<MenuOptions>>;

// A node's options as a page gives them to "new": {"id", "text", "enabled", "checked",
// "accelerator", "icon", "item", "items"}. Members that the kind does not use are refused.
struct MenuOptions {
  MenuKind kind = MenuKind::MenuItem;
  std::optional<std::string> id;
  std::optional<std::string> text;
  bool enabled = true;
  bool checked = false;
  std::optional<std::string> accelerator;
  std::optional<MenuIconSource> icon;
  PredefinedItem predefined = PredefinedItem::Separator;
  std::optional<AboutMetadata> about;
  std::vector<MenuItemSpec> items;
};

// Reads the options of a node of `kind` (a JSON object, or null for all defaults). An inline item
// of "items" takes its kind from its "kind" member, or else from what it holds ("items": Submenu,
// "item": Predefined, "checked": Check, "icon": Icon, otherwise MenuItem). The error text names
// the member: "option `text`: invalid type: integer `5`, expected a string".
Result<MenuOptions, std::string> read_menu_options(MenuKind kind, const nlohmann::json& options);
// One entry of an "items" list, as above.
Result<MenuItemSpec, std::string> read_menu_item_spec(const nlohmann::json& value);
// An icon given as an image resource id or an icon name.
Result<MenuIconSource, std::string> read_menu_icon(const nlohmann::json& value);

// "&File" marks F as the mnemonic, "&&" is a literal "&"; the toolkit marks mnemonics with "_"
// and doubles a literal "_". Returns the toolkit's form.
std::string mnemonic_label(std::string_view text);

}  // namespace vireo
