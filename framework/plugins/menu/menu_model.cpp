/*
 * Reads JSON menu descriptions into MenuOptions and MenuItemSpec values, keeps the MenuNode tree's
 * rules for inserting, removing and searching, and holds the tables that name the menu kinds and
 * the predefined items. read_menu_options first checks every member against what the kind takes,
 * then reads the plain options, the icon, the predefined item and the nested items. Each nested
 * entry goes back through read_menu_item_spec, so a whole tree is read recursively. Errors come
 * back as text, mostly prefixed with the option's name.
 */
#include "plugins/menu/menu_model.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "core/command_arguments.hpp"

namespace vireo {
namespace {

using nlohmann::json;

// Used in both directions: kind to name by menu_kind_name, and name to kind by parse_menu_kind.
constexpr std::array<std::pair<MenuKind, std::string_view>, 6> kKindNames{{
    {MenuKind::Menu, "Menu"},
    {MenuKind::Submenu, "Submenu"},
    {MenuKind::MenuItem, "MenuItem"},
    {MenuKind::Check, "Check"},
    {MenuKind::Icon, "Icon"},
    {MenuKind::Predefined, "Predefined"},
}};

struct PredefinedInfo {
  PredefinedItem item;
  std::string_view name;
  std::string_view text;
  std::string_view accelerator;  // empty: none
  bool shown_here;
};

// `name` is the spelling read from JSON and `text` is the default label. info() looks entries up
// without an end check, so every PredefinedItem value that reaches it must have a row here.
constexpr std::array<PredefinedInfo, 18> kPredefined{{
    {PredefinedItem::Separator, "Separator", "", "", true},
    {PredefinedItem::Copy, "Copy", "Copy", "CmdOrCtrl+C", true},
    {PredefinedItem::Cut, "Cut", "Cut", "CmdOrCtrl+X", true},
    {PredefinedItem::Paste, "Paste", "Paste", "CmdOrCtrl+V", true},
    {PredefinedItem::SelectAll, "SelectAll", "Select All", "CmdOrCtrl+A", true},
    {PredefinedItem::Undo, "Undo", "Undo", "CmdOrCtrl+Z", true},
    {PredefinedItem::Redo, "Redo", "Redo", "CmdOrCtrl+Shift+Z", true},
    {PredefinedItem::Minimize, "Minimize", "Minimize", "", true},
    {PredefinedItem::Maximize, "Maximize", "Maximize", "", true},
    {PredefinedItem::Fullscreen, "Fullscreen", "Toggle Full Screen", "F11", true},
    {PredefinedItem::Hide, "Hide", "Hide", "", false},
    {PredefinedItem::HideOthers, "HideOthers", "Hide Others", "", false},
    {PredefinedItem::ShowAll, "ShowAll", "Show All", "", false},
    {PredefinedItem::CloseWindow, "CloseWindow", "Close Window", "CmdOrCtrl+W", true},
    {PredefinedItem::Quit, "Quit", "Quit", "CmdOrCtrl+Q", true},
    {PredefinedItem::About, "About", "About", "", true},
    {PredefinedItem::Services, "Services", "Services", "", false},
    {PredefinedItem::BringAllToFront, "BringAllToFront", "Bring All to Front", "", false},
}};

// Dereferences the find_if result directly, relying on kPredefined having a row for `item`.
const PredefinedInfo& info(PredefinedItem item) {
  return *std::find_if(kPredefined.begin(), kPredefined.end(),
                       [&](const PredefinedInfo& entry) { return entry.item == item; });
}

// Example: option_error("item", "x") gives "option `item`: x".
std::string option_error(std::string_view name, std::string_view inner) {
  std::string text = "option `";
  text.append(name).append("`: ").append(inner);
  return text;
}

std::string mismatch(const json& value, std::string_view expected) {
  return "invalid type: " + describe_json_value(value) + ", expected " + std::string(expected);
}

// Reads member `name` of `object` as a string; null or absent leaves `out` as it is.
std::optional<std::string> read_text(const json& object, std::string_view name,
                                     std::optional<std::string>& out) {
  const auto it = object.find(name);
  if (it == object.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) return option_error(name, mismatch(*it, "a string"));
  out = it->get<std::string>();
  return std::nullopt;
}

// Follows the same rule as read_text, for booleans.
std::optional<std::string> read_flag(const json& object, std::string_view name, bool& out) {
  const auto it = object.find(name);
  if (it == object.end() || it->is_null()) return std::nullopt;
  if (!it->is_boolean()) return option_error(name, mismatch(*it, "a boolean"));
  out = it->get<bool>();
  return std::nullopt;
}

// Null gives empty metadata. Every text member is optional, members not named here are ignored,
// and authors must be an array of strings. The first bad member is the error returned.
Result<AboutMetadata, std::string> read_about(const json& value) {
  AboutMetadata about;
  if (value.is_null()) return about;
  if (!value.is_object()) return option_error("item", mismatch(value, "About metadata (a map)"));
  // Member names paired with the fields they fill. They are read in order, and the first error
  // stops the reading.
  const std::pair<std::string_view, std::optional<std::string>*> texts[] = {
      {"name", &about.name},
      {"version", &about.version},
      {"comments", &about.comments},
      {"copyright", &about.copyright},
      {"license", &about.license},
      {"website", &about.website},
      {"websiteLabel", &about.website_label},
  };
  for (const auto& [name, out] : texts) {
    if (auto error = read_text(value, name, *out)) return *error;
  }
  if (const auto it = value.find("authors"); it != value.end() && !it->is_null()) {
    if (!it->is_array()) return option_error("authors", mismatch(*it, "a sequence of strings"));
    for (const auto& author : *it) {
      if (!author.is_string()) return option_error("authors", mismatch(author, "a string"));
      about.authors.push_back(author.get<std::string>());
    }
  }
  return about;
}

// "item": "Copy", or {"About": metadata-or-null}.
std::optional<std::string> read_predefined(const json& value, MenuOptions& out) {
  if (value.is_string()) {
    const auto item = parse_predefined_item(value.get_ref<const std::string&>());
    if (!item) return option_error("item", "unknown predefined item \"" + value.get<std::string>() + "\"");
    out.predefined = *item;
    // Naming About by string gives empty metadata, so show_about falls back to the manifest's name
    // and version.
    if (*item == PredefinedItem::About) out.about = AboutMetadata{};
    return std::nullopt;
  }
  // The object must hold exactly one member, "About". For example, {"About": null} gives empty
  // metadata through read_about.
  if (value.is_object() && value.size() == 1 && value.contains("About")) {
    auto about = read_about(value["About"]);
    if (!about) return about.error();
    out.predefined = PredefinedItem::About;
    out.about = std::move(about).value();
    return std::nullopt;
  }
  return option_error("item", mismatch(value, "a predefined item name or {\"About\": metadata}"));
}

// The members each kind takes.
bool takes(MenuKind kind, std::string_view member) {
  // Every kind takes "id" and "kind". Predefined takes "text" but neither "enabled" nor
  // "accelerator".
  if (member == "id" || member == "kind") return true;
  switch (kind) {
    case MenuKind::Menu:
      return member == "items";
    case MenuKind::Submenu:
      return member == "text" || member == "enabled" || member == "items";
    case MenuKind::MenuItem:
      return member == "text" || member == "enabled" || member == "accelerator";
    case MenuKind::Check:
      return member == "text" || member == "enabled" || member == "accelerator" || member == "checked";
    case MenuKind::Icon:
      return member == "text" || member == "enabled" || member == "accelerator" || member == "icon";
    case MenuKind::Predefined:
      return member == "text" || member == "item";
  }
  return false;
}

// The order decides ties. An object with both "items" and "checked" is inferred as a Submenu, and
// takes() then rejects its "checked".
MenuKind inferred_kind(const json& object) {
  if (object.contains("items")) return MenuKind::Submenu;
  if (object.contains("item")) return MenuKind::Predefined;
  if (object.contains("checked")) return MenuKind::Check;
  if (object.contains("icon")) return MenuKind::Icon;
  return MenuKind::MenuItem;
}

}  // namespace

std::string_view menu_kind_name(MenuKind kind) {
  for (const auto& [k, name] : kKindNames) {
    if (k == kind) return name;
  }
  // Unreachable for the six kinds listed in kKindNames.
  return "MenuItem";
}

std::optional<MenuKind> parse_menu_kind(std::string_view name) {
  for (const auto& [kind, text] : kKindNames) {
    if (text == name) return kind;
  }
  return std::nullopt;
}

std::optional<PredefinedItem> parse_predefined_item(std::string_view name) {
  for (const auto& entry : kPredefined) {
    if (entry.name == name) return entry.item;
  }
  return std::nullopt;
}

std::string default_predefined_text(PredefinedItem item, std::string_view app_name) {
  std::string text(info(item).text);
  // Example: app_name "Demo" gives "About Demo"; an empty name leaves "About".
  if (item == PredefinedItem::About && !app_name.empty()) text.append(" ").append(app_name);
  return text;
}

std::optional<std::string> default_predefined_accelerator(PredefinedItem item) {
  const std::string_view accelerator = info(item).accelerator;
  // An empty accelerator in the table means the item has no default shortcut.
  if (accelerator.empty()) return std::nullopt;
  return std::string(accelerator);
}

bool predefined_item_shown_here(PredefinedItem item) {
  return info(item).shown_here;
}

std::string_view MenuNode::kind() const {
  return is_container() ? "menu" : "menu item";
}

// The checks run in order: this node holds items, the position is at most the size (equal to the
// size appends), the item is not a Menu, and the item does not contain this node. The first one
// that fails is the error returned.
Status MenuNode::insert(std::size_t position, std::shared_ptr<MenuNode> item) {
  if (!is_container()) {
    return Error{"Menu", "a " + std::string(menu_kind_name(kind_)) + " holds no items"};
  }
  if (position > children_.size()) {
    return Error{"Menu", "position " + std::to_string(position) + " is past the end of a menu of " +
                             std::to_string(children_.size()) + " items"};
  }
  if (item->menu_kind() == MenuKind::Menu) {
    return Error{"Menu", "a Menu cannot be put in another menu; use a Submenu"};
  }
  // holds() also matches the item itself, so inserting a submenu into itself, or into one of its
  // own descendants, is refused.
  if (item->holds(*this)) return Error{"Menu", "a submenu cannot be put inside itself"};
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(position), std::move(item));
  return ok_status();
}

// Compares by address and looks only at direct children. Returns false when the item is not one of
// them.
bool MenuNode::remove(const MenuNode& item) {
  const auto it = std::find_if(children_.begin(), children_.end(),
                               [&](const std::shared_ptr<MenuNode>& child) { return child.get() == &item; });
  if (it == children_.end()) return false;
  children_.erase(it);
  return true;
}

// Returns the removed node, or nullptr when the position is out of range.
std::shared_ptr<MenuNode> MenuNode::remove_at(std::size_t position) {
  if (position >= children_.size()) return nullptr;
  auto removed = children_[position];
  children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(position));
  return removed;
}

// Searches depth first, in pre-order, and returns the first match. The node it is called on is
// never compared.
std::shared_ptr<MenuNode> MenuNode::find(std::string_view wanted) const {
  for (const auto& child : children_) {
    if (child->id == wanted) return child;
    if (auto found = child->find(wanted)) return found;
  }
  return nullptr;
}

// True for the node itself and for any node anywhere below it.
bool MenuNode::holds(const MenuNode& node) const {
  if (this == &node) return true;
  return std::any_of(children_.begin(), children_.end(),
                     [&](const std::shared_ptr<MenuNode>& child) { return child->holds(node); });
}

Result<MenuIconSource, std::string> read_menu_icon(const json& value) {
  // Only unsigned integers up to UINT32_MAX count as resource ids. Negative numbers, fractions and
  // 4294967296 fall through to the error.
  if (value.is_number_unsigned() && value.get<std::uint64_t>() <= UINT32_MAX) {
    return MenuIconSource(value.get<std::uint32_t>());
  }
  if (value.is_string() && !value.get_ref<const std::string&>().empty()) {
    return MenuIconSource(value.get<std::string>());
  }
  return option_error("icon", mismatch(value, "an image resource id or an icon name"));
}

// Accepts three forms: a bare rid, a [rid, kind] pair, or an object of options that becomes a new
// item.
Result<MenuItemSpec, std::string> read_menu_item_spec(const json& value) {
  if (value.is_number_unsigned() && value.get<std::uint64_t>() <= UINT32_MAX) {
    return MenuItemSpec(MenuItemReference{value.get<std::uint32_t>(), std::nullopt});
  }
  if (value.is_array() && value.size() == 2 && value[0].is_number_unsigned() &&
      value[0].get<std::uint64_t>() <= UINT32_MAX && value[1].is_string()) {
    const auto kind = parse_menu_kind(value[1].get_ref<const std::string&>());
    if (!kind) return option_error("items", "unknown menu kind \"" + value[1].get<std::string>() + "\"");
    return MenuItemSpec(MenuItemReference{value[0].get<std::uint32_t>(), kind});
  }
  if (value.is_object()) {
    MenuKind kind = inferred_kind(value);
    // An explicit "kind" overrides the inferred one. A kind that is not a string, or that names no
    // known kind, is an error.
    if (const auto it = value.find("kind"); it != value.end()) {
      const auto named = it->is_string() ? parse_menu_kind(it->get_ref<const std::string&>()) : std::nullopt;
      if (!named) return option_error("kind", mismatch(*it, "a menu kind"));
      kind = *named;
    }
    auto options = read_menu_options(kind, value);
    if (!options) return std::move(options).error();
    return MenuItemSpec(std::make_shared<MenuOptions>(std::move(options).value()));
  }
  return option_error("items", mismatch(value, "a resource id, [rid, kind] or an item's options"));
}

Result<MenuOptions, std::string> read_menu_options(MenuKind kind, const json& options) {
  MenuOptions out;
  out.kind = kind;
  // Null options give the defaults, except that a Predefined item needs its name.
  if (options.is_null()) {
    if (kind == MenuKind::Predefined) return option_error("item", "a predefined item needs its name");
    return out;
  }
  if (!options.is_object()) return mismatch(options, "a map of options");
  // Every member is checked before any value is read, so an option the kind does not take is
  // reported before a mistyped value.
  for (const auto& [member, value] : options.items()) {
    if (!takes(kind, member)) {
      return option_error(member, "a " + std::string(menu_kind_name(kind)) + " has no such option");
    }
  }
  if (auto error = read_text(options, "id", out.id)) return *error;
  if (auto error = read_text(options, "text", out.text)) return *error;
  if (auto error = read_flag(options, "enabled", out.enabled)) return *error;
  if (auto error = read_flag(options, "checked", out.checked)) return *error;
  if (auto error = read_text(options, "accelerator", out.accelerator)) return *error;
  // The shortcut is parsed now only to refuse a bad one early; the stored text stays as it was
  // given.
  if (out.accelerator) {
    if (auto parsed = parse_accelerator(*out.accelerator); !parsed) {
      return option_error("accelerator", parsed.error().debug);
    }
  }
  if (const auto it = options.find("icon"); it != options.end() && !it->is_null()) {
    auto icon = read_menu_icon(*it);
    if (!icon) return std::move(icon).error();
    out.icon = std::move(icon).value();
  }
  if (kind == MenuKind::Predefined) {
    const auto it = options.find("item");
    // A present but null "item" reaches read_predefined and fails there as a mismatch.
    if (it == options.end()) return option_error("item", "a predefined item needs its name");
    if (auto error = read_predefined(*it, out)) return *error;
  }
  // Each entry goes back through read_menu_item_spec, so nested options are read recursively, and
  // the first error aborts the whole read.
  if (const auto it = options.find("items"); it != options.end() && !it->is_null()) {
    if (!it->is_array()) return option_error("items", mismatch(*it, "a sequence"));
    for (const auto& entry : *it) {
      auto spec = read_menu_item_spec(entry);
      if (!spec) return std::move(spec).error();
      out.items.push_back(std::move(spec).value());
    }
  }
  return out;
}

// Turns &-style mnemonics into GTK's underscore form. Example: "&Save_As && Quit" becomes
// "_Save__As & Quit". A trailing lone "&" is kept as it is.
std::string mnemonic_label(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '_') {
      out += "__";
    } else if (c == '&' && i + 1 < text.size() && text[i + 1] == '&') {
      out += '&';
      ++i;
    } else if (c == '&' && i + 1 < text.size()) {
      out += '_';
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace vireo
