// The menu tree and the options pages give for its nodes.
#include "plugins/menu/menu_model.hpp"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;
using vireo::MenuKind;
using vireo::MenuNode;

// Makes a detached node of `kind` with only its page id set; rid stays 0 because it never enters a
// resource table, so these tests exercise the tree alone.
std::shared_ptr<MenuNode> node(MenuKind kind, const std::string& id) {
  auto n = std::make_shared<MenuNode>(kind);
  n->id = id;
  return n;
}

// Lists the ids of the direct children only, in order; descendants are not included, which lets
// one vector comparison check a menu's order.
std::vector<std::string> ids(const MenuNode& menu) {
  std::vector<std::string> out;
  for (const auto& child : menu.children()) out.push_back(child->id);
  return out;
}

// Inserting wrap and then open at position 0 leaves file as [open, wrap]. open is then also
// appended to menu at 1, after file. Removing it from menu leaves file's copy in place.
TEST(MenuTree, InsertsRemovesAndFindsItems) {
  auto menu = node(MenuKind::Menu, "menu");
  auto file = node(MenuKind::Submenu, "file");
  auto open = node(MenuKind::MenuItem, "open");
  auto wrap = node(MenuKind::Check, "wrap");
  ASSERT_TRUE(menu->insert(0, file));
  ASSERT_TRUE(file->insert(0, wrap));
  ASSERT_TRUE(file->insert(0, open));
  ASSERT_TRUE(menu->insert(1, open));  // one item may sit in several menus
  EXPECT_EQ(ids(*menu), (std::vector<std::string>{"file", "open"}));
  EXPECT_EQ(ids(*file), (std::vector<std::string>{"open", "wrap"}));
  // find searches depth first through submenus, not just direct children.
  EXPECT_EQ(menu->find("wrap"), wrap);  // found inside the submenu
  EXPECT_EQ(menu->find("nothing"), nullptr);
  EXPECT_TRUE(menu->holds(*wrap));
  // holds looks downward only: file sits inside menu, but file does not hold menu.
  EXPECT_FALSE(file->holds(*menu));

  // The second remove fails because open is no longer a child of menu.
  EXPECT_TRUE(menu->remove(*open));
  EXPECT_FALSE(menu->remove(*open));
  EXPECT_EQ(ids(*file), (std::vector<std::string>{"open", "wrap"}));
  // After wrap goes, file has one child, so position 1 is past the end and remove_at returns null
  // instead of failing.
  EXPECT_EQ(file->remove_at(1), wrap);
  EXPECT_EQ(file->remove_at(1), nullptr);
  EXPECT_EQ(ids(*file), (std::vector<std::string>{"open"}));
}

// Covers each way insert refuses an item, with its exact message, plus the kind() strings.
TEST(MenuTree, RefusesWhatCannotBeDrawn) {
  auto menu = node(MenuKind::Menu, "menu");
  auto outer = node(MenuKind::Submenu, "outer");
  auto inner = node(MenuKind::Submenu, "inner");
  auto item = node(MenuKind::MenuItem, "item");
  ASSERT_TRUE(outer->insert(0, inner));

  // Turns a Status into "ok" or its debug text, so each check compares plain strings.
  const auto error = [](vireo::Status status) { return status ? std::string("ok") : status.error().debug; };
  EXPECT_EQ(error(item->insert(0, node(MenuKind::MenuItem, "x"))), "a MenuItem holds no items");
  // Position 0 would be allowed in an empty menu, since a position may equal the child count; 1 is
  // past the end.
  EXPECT_EQ(error(menu->insert(1, item)), "position 1 is past the end of a menu of 0 items");
  EXPECT_EQ(error(outer->insert(0, node(MenuKind::Menu, "m"))),
            "a Menu cannot be put in another menu; use a Submenu");
  // inner already sits in outer, so putting outer into inner would make a cycle; this gives the
  // same message as putting outer into itself.
  EXPECT_EQ(error(inner->insert(0, outer)), "a submenu cannot be put inside itself");
  EXPECT_EQ(error(outer->insert(0, outer)), "a submenu cannot be put inside itself");
  EXPECT_EQ(menu->kind(), "menu");
  EXPECT_EQ(item->kind(), "menu item");
}

TEST(MenuOptions, ReadsEachKindsOptions) {
  auto check = vireo::read_menu_options(
      MenuKind::Check, json::parse(R"({"id": "w", "text": "Wrap", "checked": true, "enabled": false,
                                       "accelerator": "Ctrl+W"})"));
  ASSERT_TRUE(check) << check.error();
  EXPECT_EQ(check->id, "w");
  EXPECT_EQ(check->text, "Wrap");
  EXPECT_TRUE(check->checked);
  EXPECT_FALSE(check->enabled);
  EXPECT_EQ(check->accelerator, "Ctrl+W");

  // The About item's metadata is nested under its name in "item", instead of the bare string used
  // by other predefined items.
  auto about = vireo::read_menu_options(
      MenuKind::Predefined,
      json::parse(R"({"item": {"About": {"name": "Velmora", "authors": ["A", "B"]}}})"));
  ASSERT_TRUE(about) << about.error();
  EXPECT_EQ(about->predefined, vireo::PredefinedItem::About);
  ASSERT_TRUE(about->about);
  EXPECT_EQ(about->about->name, "Velmora");
  EXPECT_EQ(about->about->authors, (std::vector<std::string>{"A", "B"}));

  // Mixes a bare rid, an [rid, kind] pair and four inline items whose kinds come from their
  // members or an explicit "kind".
  auto menu = vireo::read_menu_options(
      MenuKind::Menu,
      json::parse(R"({"items": [7, [8, "Check"], {"text": "New"}, {"text": "Sub", "items": []},
                                                {"item": "Copy"}, {"kind": "Icon", "icon": "document-new"}]})"));
  ASSERT_TRUE(menu) << menu.error();
  ASSERT_EQ(menu->items.size(), 6u);
  EXPECT_EQ(std::get<vireo::MenuItemReference>(menu->items[0]).rid, 7u);
  EXPECT_EQ(std::get<vireo::MenuItemReference>(menu->items[1]).kind, MenuKind::Check);
  // In order: {"text"} gives MenuItem, "items" gives Submenu, "item" gives Predefined, and "kind":
  // "Icon" is taken as written.
  const MenuKind inline_kinds[] = {MenuKind::MenuItem, MenuKind::Submenu, MenuKind::Predefined,
                                   MenuKind::Icon};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(std::get<std::shared_ptr<vireo::MenuOptions>>(menu->items[i + 2])->kind, inline_kinds[i]);
  }

  // A null JSON value yields every default: enabled true, and no text.
  auto defaults = vireo::read_menu_options(MenuKind::MenuItem, json());
  ASSERT_TRUE(defaults);
  EXPECT_TRUE(defaults->enabled);
  EXPECT_FALSE(defaults->text);
}

TEST(MenuOptions, NamesTheOptionThatIsWrong) {
  struct Case {
    MenuKind kind;
    const char* options;
    const char* error;
  };
  // An inline item's bad member is reported under its own name (`text`), not under `items`. A
  // top-level value that is not an object gets a message with no option prefix.
  const Case cases[] = {
      {MenuKind::MenuItem, R"({"text": 5})", "option `text`: invalid type: integer `5`, expected a string"},
      {MenuKind::MenuItem, R"({"enabled": "yes"})",
       "option `enabled`: invalid type: string \"yes\", expected a boolean"},
      {MenuKind::MenuItem, R"({"checked": true})", "option `checked`: a MenuItem has no such option"},
      {MenuKind::Menu, R"({"text": "x"})", "option `text`: a Menu has no such option"},
      {MenuKind::MenuItem, R"({"accelerator": "Ctrl+Ctrl"})",
       "option `accelerator`: invalid accelerator \"Ctrl+Ctrl\": the modifier \"Ctrl\" is given twice"},
      {MenuKind::Predefined, R"({})", "option `item`: a predefined item needs its name"},
      {MenuKind::Predefined, R"({"item": "Teleport"})",
       "option `item`: unknown predefined item \"Teleport\""},
      {MenuKind::Icon, R"({"icon": -1})",
       "option `icon`: invalid type: integer `-1`, expected an image resource id or an icon name"},
      {MenuKind::Menu, R"({"items": [[1, "Gadget"]]})", "option `items`: unknown menu kind \"Gadget\""},
      {MenuKind::Menu, R"({"items": [true]})",
       "option `items`: invalid type: boolean `true`, expected a resource id, [rid, kind] or an item's "
       "options"},
      {MenuKind::Menu, R"({"items": [{"text": 1}]})",
       "option `text`: invalid type: integer `1`, expected a string"},
      {MenuKind::Menu, R"([1])", "invalid type: sequence, expected a map of options"},
  };
  // Each case must fail with exactly its message; the options string is streamed so the failing
  // case can be found.
  for (const Case& c : cases) {
    auto result = vireo::read_menu_options(c.kind, json::parse(c.options));
    ASSERT_FALSE(result) << c.options;
    EXPECT_EQ(result.error(), c.error) << c.options;
  }
}

// Names match case-sensitively, so "menu" is refused although "Menu" parses.
TEST(MenuNames, KindsAndPredefinedItemsRoundTrip) {
  for (const char* name : {"Menu", "Submenu", "MenuItem", "Check", "Icon", "Predefined"}) {
    auto kind = vireo::parse_menu_kind(name);
    ASSERT_TRUE(kind) << name;
    EXPECT_EQ(vireo::menu_kind_name(*kind), name);
  }
  EXPECT_FALSE(vireo::parse_menu_kind("menu"));
  EXPECT_EQ(vireo::default_predefined_text(vireo::PredefinedItem::About, "Velmora"), "About Velmora");
  EXPECT_EQ(vireo::default_predefined_text(vireo::PredefinedItem::SelectAll, "Velmora"), "Select All");
  EXPECT_EQ(vireo::default_predefined_accelerator(vireo::PredefinedItem::Redo), "CmdOrCtrl+Shift+Z");
  EXPECT_FALSE(vireo::default_predefined_accelerator(vireo::PredefinedItem::Separator));
  EXPECT_FALSE(vireo::predefined_item_shown_here(vireo::PredefinedItem::Services));
  EXPECT_TRUE(vireo::predefined_item_shown_here(vireo::PredefinedItem::Quit));
}

// A lone "&" at the end marks nothing and is kept as written.
TEST(MenuNames, MnemonicsBecomeTheToolkitsForm) {
  EXPECT_EQ(vireo::mnemonic_label("&File"), "_File");
  EXPECT_EQ(vireo::mnemonic_label("Save && Quit"), "Save & Quit");
  EXPECT_EQ(vireo::mnemonic_label("snake_case"), "snake__case");
  EXPECT_EQ(vireo::mnemonic_label("end&"), "end&");
}

}  // namespace
