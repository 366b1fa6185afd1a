// The "menu" plug-in called from pages in a real web view: menus built, read back and changed, the
// refusals, a window's menu bar that takes room above the web view, and clicks that reach the
// page's handlers through the toolkit's own shortcuts and pop-up menus.
#include <gtest/gtest.h>

#include "host_session.hpp"

using nlohmann::json;

namespace {

using e2e::error;
using e2e::ok;
using Step = e2e::CallStep;

// Runs the steps' calls in one page and compares every answer.
void expect_answers(const std::vector<Step>& steps, const e2e::SessionOptions& options = {}) {
  // All steps run as calls in one page of one host, so resource ids carry on from step to step.
  // The report named result holds one answer per step.
  e2e::HostSession session(e2e::calls_query(steps), options);
  e2e::expect_each_answer(steps, session.wait_report("result"));
}

// A menu resource as the plug-in answers it. An item made without an id gets its rid as text, so
// the submenu with rid 3 has id "3".
json item(int rid, const std::string& id, const std::string& kind) {
  return {{"rid", rid}, {"id", id}, {"kind", kind}};
}

// A call as JSON text, [command, args], and its expected answer: ok(<JSON text>) or an error text.
Step call(const char* text, json expected) {
  // json::parse throws on a malformed literal, so a typo in a step fails the test at once.
  return Step{json::parse(text), std::move(expected)};
}

// Items may be named by rid alone or as [rid, kind], and an options object in a list makes a new
// item (rid 6, "new"). insert at position 1 puts item 5 after "new". remove_at gives back the
// removed item, or null past the end, where insert past the end is refused. get finds wrap through
// the submenu inside bar. A null accelerator or icon clears it.
TEST(MenuPlugin, BuildsReadsAndChangesMenus) {
  // Resource ids count from 1 in a fresh program.
  expect_answers({
      call(
          R"(["plugin:menu|new", {"kind": "MenuItem", "options": {"id": "open", "text": "&Open", "accelerator": "CmdOrCtrl+O"}}])",
          ok(item(1, "open", "MenuItem"))),
      call(
          R"(["plugin:menu|new", {"kind": "Check", "options": {"id": "wrap", "text": "Wrap", "checked": true}}])",
          ok(item(2, "wrap", "Check"))),
      call(
          R"(["plugin:menu|new", {"kind": "Submenu", "options": {"text": "File", "items": [1, [2, "Check"]]}}])",
          ok(item(3, "3", "Submenu"))),
      call(R"(["plugin:menu|new", {"kind": "Menu", "options": {"id": "bar", "items": [3]}}])",
           ok(item(4, "bar", "Menu"))),
      call(R"(["plugin:menu|new", {"kind": "Predefined", "options": {"item": "SelectAll"}}])",
           ok(item(5, "5", "Predefined"))),
      call(R"(["plugin:menu|append", {"rid": 4, "kind": "Menu", "items": [[5, "Predefined"]]}])",
           ok(nullptr)),
      call(R"(["plugin:menu|prepend", {"rid": 3, "items": [{"id": "new", "text": "New"}]}])", ok(nullptr)),
      call(R"(["plugin:menu|insert", {"rid": 3, "items": [5], "position": 1}])", ok(nullptr)),
      call(R"(["plugin:menu|items", {"rid": 3}])",
           ok({item(6, "new", "MenuItem"), item(5, "5", "Predefined"), item(1, "open", "MenuItem"),
               item(2, "wrap", "Check")})),
      call(R"(["plugin:menu|get", {"rid": 4, "id": "wrap"}])", ok(item(2, "wrap", "Check"))),
      call(R"(["plugin:menu|get", {"rid": 4, "id": "nothing"}])", ok(nullptr)),
      call(R"(["plugin:menu|text", {"rid": 5}])", ok("Select All")),
      call(R"(["plugin:menu|set_text", {"rid": 1, "text": "Open…"}])", ok(nullptr)),
      call(R"(["plugin:menu|text", {"rid": 1, "kind": "MenuItem"}])", ok("Open…")),
      call(R"(["plugin:menu|is_enabled", {"rid": 3}])", ok(true)),
      call(R"(["plugin:menu|set_enabled", {"rid": 3, "enabled": false}])", ok(nullptr)),
      call(R"(["plugin:menu|is_enabled", {"rid": 3}])", ok(false)),
      call(R"(["plugin:menu|is_checked", {"rid": 2}])", ok(true)),
      call(R"(["plugin:menu|set_checked", {"rid": 2, "checked": false}])", ok(nullptr)),
      call(R"(["plugin:menu|is_checked", {"rid": 2}])", ok(false)),
      call(R"(["plugin:menu|set_accelerator", {"rid": 2, "accelerator": "Alt+W"}])", ok(nullptr)),
      call(R"(["plugin:menu|set_accelerator", {"rid": 2, "accelerator": null}])", ok(nullptr)),
      call(R"(["plugin:menu|remove", {"rid": 3, "item": [5, "Predefined"]}])", ok(nullptr)),
      call(R"(["plugin:menu|remove_at", {"rid": 3, "position": 0}])", ok(item(6, "new", "MenuItem"))),
      call(R"(["plugin:menu|remove_at", {"rid": 3, "position": 9}])", ok(nullptr)),
      call(R"(["plugin:menu|items", {"rid": 3}])",
           ok({item(1, "open", "MenuItem"), item(2, "wrap", "Check")})),
      call(R"(["plugin:menu|new", {"kind": "Icon", "options": {"text": "Save", "icon": "document-save"}}])",
           ok(item(7, "7", "Icon"))),
      call(R"(["plugin:menu|set_icon", {"rid": 7, "icon": "edit-copy"}])", ok(nullptr)),
      call(R"(["plugin:menu|set_icon", {"rid": 7, "icon": null}])", ok(nullptr)),
  });
}

// Only the first two calls succeed; they make a MenuItem (rid 1) and an empty Menu (rid 2) for the
// refusals to aim at. Argument errors name the key and the command, while wrong kinds, positions
// and memberships come back as plain texts. A Menu may not go inside another menu, and position 3
// is past the end of an empty menu.
TEST(MenuPlugin, RefusesWhatDoesNotFit) {
  // The common middle text of both macOS-only refusals.
  const std::string nsapp = " is not supported on Linux: the ";
  expect_answers({
      call(R"(["plugin:menu|new", {"kind": "MenuItem", "options": {"text": "x"}}])",
           ok(item(1, "1", "MenuItem"))),
      call(R"(["plugin:menu|new", {"kind": "Menu"}])", ok(item(2, "2", "Menu"))),
      call(R"(["plugin:menu|new", {"kind": "Gadget"}])",
           error("invalid args `kind` for command `new`: unknown menu kind \"Gadget\"")),
      call(R"(["plugin:menu|new", {"kind": "MenuItem", "options": {"text": 5}}])",
           error("invalid args `options` for command `new`: option `text`: invalid type: integer `5`, "
                 "expected a string")),
      call(R"(["plugin:menu|new", {"kind": "Menu", "options": {"items": [99]}}])",
           error("invalid args `options` for command `new`: no menu or menu item has the resource id 99")),
      call(R"(["plugin:menu|new", {"kind": "Icon", "options": {"icon": 1}}])",
           error("invalid args `options` for command `new`: option `icon`: resource 1 is not an image")),
      call(R"(["plugin:menu|append", {"rid": 1, "items": [2]}])",
           error("append needs a Menu or Submenu, and resource 1 is a MenuItem")),
      call(R"(["plugin:menu|append", {"rid": 2, "items": [2]}])",
           error("a Menu cannot be put in another menu; use a Submenu")),
      call(R"(["plugin:menu|insert", {"rid": 2, "items": [1], "position": 3}])",
           error("position 3 is past the end of a menu of 0 items")),
      call(R"(["plugin:menu|remove", {"rid": 2, "item": 1}])", error("resource 1 is not an item of menu 2")),
      call(R"(["plugin:menu|text", {"rid": 2}])",
           error("text needs a Submenu, MenuItem, Check, Icon or Predefined, and resource 2 is a Menu")),
      call(R"(["plugin:menu|is_checked", {"rid": 1}])",
           error("is_checked needs a Check, and resource 1 is a MenuItem")),
      call(R"(["plugin:menu|text", {"rid": 1, "kind": "Check"}])",
           error("resource 1 is a MenuItem, not a Check")),
      call(R"(["plugin:menu|set_accelerator", {"rid": 1, "accelerator": "Ctrl+"}])",
           error("invalid args `accelerator` for command `set_accelerator`: invalid accelerator \"Ctrl+\": "
                 "an empty part")),
      call(R"(["plugin:menu|set_enabled", {"rid": 1}])",
           error("invalid args `enabled` for command `set_enabled`: command set_enabled missing required key "
                 "enabled")),
      call(R"(["plugin:menu|items", {"rid": "1"}])",
           error("invalid args `rid` for command `items`: invalid type: string \"1\", expected u32")),
      call(R"(["plugin:menu|set_as_window_menu", {"rid": 1}])",
           error("resource 1 is a MenuItem, not a Menu")),
      call(R"(["plugin:menu|set_as_window_menu", {"rid": 2, "window": "other"}])",
           error("window \"other\" not found")),
      call(R"(["plugin:menu|set_as_windows_menu_for_nsapp", {"rid": 2}])",
           error("set_as_windows_menu_for_nsapp" + nsapp +
                 "Window menu of the application menu bar exists only on macOS")),
      call(R"(["plugin:menu|set_as_help_menu_for_nsapp", {"rid": 2}])",
           error("set_as_help_menu_for_nsapp" + nsapp +
                 "Help menu of the application menu bar exists only on macOS")),
  });
}

// The default menu, made the application's menu: a bar on the window that pushes the web view
// down and takes its height off the web view's.
TEST(MenuPlugin, DefaultMenuBecomesEveryWindowsMenuBar) {
  // The default menu takes rids 1 to 20. Its five top submenus are 2, 5, 14, 16 and 19, the gaps
  // being the items made inside them, and the last one holds only an About item named after the
  // app. set_as_app_menu answers the menu it replaces: null the first time, then rid 1 when menu
  // 21 takes over.
  expect_answers({
      call(R"(["plugin:menu|create_default", {}])", ok(item(1, "1", "Menu"))),
      call(R"(["plugin:menu|items", {"rid": 1}])",
           ok({item(2, "2", "Submenu"), item(5, "5", "Submenu"), item(14, "14", "Submenu"),
               item(16, "16", "Submenu"), item(19, "19", "Submenu")})),
      call(R"(["plugin:menu|text", {"rid": 5}])", ok("&Edit")),
      call(R"(["plugin:menu|items", {"rid": 19}])", ok({item(20, "20", "Predefined")})),
      call(R"(["plugin:menu|text", {"rid": 20}])", ok("About Velmora")),
      call(R"(["plugin:menu|set_as_app_menu", {"rid": 1}])", ok(nullptr)),
      call(R"(["plugin:menu|new", {"kind": "Menu"}])", ok(item(21, "21", "Menu"))),
      call(R"(["plugin:menu|set_as_app_menu", {"rid": 21}])", ok(item(1, "1", "Menu"))),
  });
}

TEST(MenuPlugin, WindowMenuBarTakesRoomAboveTheWebView) {
  // The menu-accelerator scenario reports ready together with the web view's position inside the
  // window.
  e2e::HostSession session("scenario=menu-accelerator");
  const json ready = session.wait_report("ready");
  // The web view's top edge is the menu bar's height, expected above 10 and below 60 pixels. x
  // stays 0, because the bar takes no room at the side.
  const int bar = ready["position"]["y"].get<int>();
  EXPECT_EQ(ready["position"]["x"], 0);
  EXPECT_GT(bar, 10) << "the menu bar has no height";
  EXPECT_LT(bar, 60);
}

// Shortcuts bound by the window's menu bar reach the items' handlers in the page; the check item
// takes its new state first.
TEST(MenuPlugin, AcceleratorsClickItemsAndTheirHandlersRun) {
  e2e::HostSession session("scenario=menu-accelerator");
  session.wait_report("ready");
  const auto window = session.window();
  // --sync waits until the window has focus, so the keys below go to it and to its menu bar's
  // shortcuts.
  session.display().xdotool({"windowfocus", "--sync", std::to_string(window.id)});
  // --clearmodifiers lifts any modifier already held, so only ctrl+shift+g is pressed.
  session.display().xdotool({"key", "--clearmodifiers", "ctrl+shift+g"});
  session.display().xdotool({"key", "--clearmodifiers", "ctrl+shift+w"});
  // The handlers report in key order, and wrap's handler already sees its check item as checked.
  EXPECT_EQ(session.wait_report("result"), (json{{"ids", {"greet", "wrap"}}, {"checked", true}}));
}

TEST(MenuPlugin, PopupOpensAtTheCursorAndReportsThePick) {
  e2e::HostSession session("scenario=menu-popup");
  const auto window = session.window();
  // The pointer is moved into the window before ready, so the pop-up opens at a point inside it.
  session.display().move_pointer(window.x + 200, window.y + 150);
  EXPECT_EQ(session.wait_report("ready"), ok(nullptr));
  // Down then Return picks the pop-up's first item.
  session.display().xdotool({"key", "Down", "Return"});
  EXPECT_EQ(session.wait_report("result"), (json{{"ids", {"first"}}}));
}

// The page builds menus through its own API.
TEST(MenuPlugin, PageApiBuildsReadsAndChangesMenus) {
  e2e::HostSession session("scenario=menu-api");
  // nsapp is expected to carry the same refusal text as the command, in the {ok, value} shape.
  EXPECT_EQ(session.wait_report("result"),
            json::parse(R"({"kinds": ["Submenu", "PredefinedMenuItem"], "fileIds": ["open", "wrap"],
                            "text": "Open…", "checked": false, "found": "wrap", "foundChecked": false,
                            "removed": "PredefinedMenuItem", "left": 1,
                            "nsapp": {"ok": false, "value": "set_as_windows_menu_for_nsapp is not supported on Linux: the Window menu of the application menu bar exists only on macOS"}})"));
}

}  // namespace
