// The menu plug-in's portable part against the stand-in backend and a recording menu backend: the
// tree the commands build and read back, which menu each window shows, pop-ups, and what a click does.
#include <gtest/gtest.h>

#include "core/page_script.hpp"
#include "fake_host.hpp"
#include "plugins/event/event_plugin.hpp"
#include "plugins/menu/menu_plugin.hpp"

namespace {

using fake::error;
using fake::ok;
using nlohmann::json;
using vireo::MenuNode;

// Records what the plug-in asks the backend to draw and do.
struct BackendLog {
  // Wires the menu plug-in to a recording backend through its factory, which also keeps the
  // MenuClicks the plug-in hands over so tests can click items directly. Commands are sent as if
  // from a window's page ("main" unless given), and every bar drawn, pop-up and predefined action
  // lands in BackendLog for checking. Nodes are made with "new" first; the tests then check
  // command answers row by row, which menu each window shows, pop-up arguments, and what a click
  // sends to each page.
  vireo::plugins::MenuClicks* clicks = nullptr;
  std::map<std::string, std::uint32_t> bars;  // window label -> rid of the menu shown (0: none)
  // Counts every show_menu_bar call, so tests compare it before and after a change to count
  // redraws.
  int draws = 0;
  // Handed back by popup_refusal; setting it makes the next popup fail with this text.
  std::optional<std::string> refusal;
  // Window label and position of each pop-up shown; the position is empty when the menu opens at
  // the pointer.
  std::vector<std::pair<std::string, std::optional<vireo::plugins::PopupPoint>>> popups;
  std::vector<std::pair<std::string, std::string>> predefined;  // window, item text
};

class RecordingBackend final : public vireo::plugins::MenuBackend {
 public:
  // Keeps a reference, so the log must outlive the backend; the fixture declares log before
  // plugin, and members are destroyed in reverse order, so the plug-in and its backend go first.
  explicit RecordingBackend(BackendLog& log) : log_(log) {}
  void show_menu_bar(vireo::PluginHost&, vireo::Window& window,
                     const std::shared_ptr<MenuNode>& menu) override {
    log_.bars[window.label()] = menu ? menu->rid : 0;
    ++log_.draws;
  }
  std::optional<std::string> popup_refusal(vireo::Window&) override { return log_.refusal; }
  void popup(vireo::PluginHost&, vireo::Window& window, const MenuNode&,
             std::optional<vireo::plugins::PopupPoint> at) override {
    log_.popups.emplace_back(window.label(), at);
  }
  void run_predefined(vireo::PluginHost&, vireo::Window& window, const MenuNode& node) override {
    log_.predefined.emplace_back(window.label(), node.text);
  }

 private:
  BackendLog& log_;
};

class MenuCommands : public testing::Test {
 protected:
  MenuCommands() {
    host.add_window("main");
    host.add_window("other");
    // Both plug-ins are registered with the host before either is initialized.
    host.plugins = {&events, plugin.get()};
    EXPECT_TRUE(events.initialize(host, nullptr).ok());
    EXPECT_TRUE(plugin->initialize(host, nullptr).ok());
  }
  fake::Answer call(std::string_view command, json args, const std::string& from = "main") {
    return fake::call(*plugin, host, command, std::move(args), from);
  }
  // Makes a node and returns its rid.
  std::uint32_t make(const char* kind, json options = json::object(),
                     std::optional<std::uint32_t> handler = {}) {
    json args{{"kind", kind}, {"options", options}};
    if (handler) args["handler"] = *handler;
    const auto answer = call("new", args);
    EXPECT_TRUE(answer.success) << answer;
    // A failed "new" yields rid 0, and the EXPECT above reports the answer.
    return answer.value.value("rid", 0u);
  }
  std::shared_ptr<MenuNode> node(std::uint32_t rid) { return host.resources().get_as<MenuNode>(rid); }

  fake::FakeHost host;
  vireo::plugins::EventPlugin events;
  BackendLog log;
  // Initialized after host and log in member order, so the lambda's log is ready whenever the
  // plug-in calls the factory; it records the clicks sink there.
  std::unique_ptr<vireo::Plugin> plugin = vireo::plugins::make_menu_plugin(
      [this](vireo::plugins::MenuClicks& clicks) -> std::unique_ptr<vireo::plugins::MenuBackend> {
        log.clicks = &clicks;
        return std::make_unique<RecordingBackend>(log);
      });
};

TEST_F(MenuCommands, TheTreeIsBuiltAndReadBack) {
  const std::uint32_t menu = make("Menu");
  const std::uint32_t item = make("MenuItem", {{"id", "open"}, {"text", "&Open"}});
  const std::uint32_t check = make("Check", {{"checked", true}});
  const struct {
    const char* command;
    json args;
    fake::Answer expected;
  } rows[] = {
      {"append", {{"rid", menu}, {"kind", "Menu"}, {"items", {item, check}}}, ok(nullptr)},
      {"items",
       {{"rid", menu}},
       ok({{{"rid", item}, {"id", "open"}, {"kind", "MenuItem"}},
           {{"rid", check}, {"id", std::to_string(check)}, {"kind", "Check"}}})},
      {"get", {{"rid", menu}, {"id", "open"}}, ok({{"rid", item}, {"id", "open"}, {"kind", "MenuItem"}})},
      {"get", {{"rid", menu}, {"id", "none"}}, ok(nullptr)},
      {"text", {{"rid", item}}, ok("&Open")},
      {"set_text", {{"rid", item}, {"text", "Open…"}}, ok(nullptr)},
      {"text", {{"rid", item}}, ok("Open…")},
      {"is_checked", {{"rid", check}}, ok(true)},
      {"is_checked",
       {{"rid", item}},
       error("is_checked needs a Check, and resource " + std::to_string(item) + " is a MenuItem")},
      {"text",
       {{"rid", item}, {"kind", "Check"}},
       error("resource " + std::to_string(item) + " is a MenuItem, not a Check")},
      {"append",
       {{"rid", item}, {"items", menu}},
       error("append needs a Menu or Submenu, and resource " + std::to_string(item) + " is a MenuItem")},
      {"text", {{"rid", 999}}, error("no menu or menu item has the resource id 999")},
      {"set_accelerator", {{"rid", item}, {"accelerator", "Ctrl+Nope"}}, fake::Answer{}},
      {"remove_at",
       {{"rid", menu}, {"position", 0}},
       ok({{"rid", item}, {"id", "open"}, {"kind", "MenuItem"}})},
      {"set_as_help_menu_for_nsapp", {{"rid", menu}}, fake::Answer{}},
  };
  for (const auto& row : rows) {
    const auto answer = call(row.command, row.args);
    // Rows holding a default Answer (not answered) only require some error, since its text is
    // produced by code outside this plug-in.
    if (!row.expected.answered) {
      EXPECT_TRUE(answer.answered && !answer.success) << row.command << " " << answer;  // text from elsewhere
    } else {
      EXPECT_EQ(answer, row.expected) << row.command << row.args.dump();
    }
  }
}

TEST_F(MenuCommands, EachWindowShowsItsOwnMenuOrTheApplicationsAndRedrawsOnChange) {
  const std::uint32_t app_menu = make("Menu");
  const std::uint32_t own_menu = make("Menu");
  EXPECT_EQ(call("set_as_app_menu", {{"rid", app_menu}}), ok(nullptr));
  // An application menu is drawn on every window that has no menu of its own.
  EXPECT_EQ(log.bars, (std::map<std::string, std::uint32_t>{{"main", app_menu}, {"other", app_menu}}));
  EXPECT_EQ(call("set_as_window_menu", {{"rid", own_menu}, {"window", "other"}}), ok(nullptr));
  EXPECT_EQ(log.bars, (std::map<std::string, std::uint32_t>{{"main", app_menu}, {"other", own_menu}}));
  // Replacing the application menu answers with the menu it replaced; "other" keeps its own menu.
  EXPECT_EQ(call("set_as_app_menu", {{"rid", own_menu}}),
            ok({{"rid", app_menu}, {"id", std::to_string(app_menu)}, {"kind", "Menu"}}));
  EXPECT_EQ(call("set_as_window_menu", {{"rid", own_menu}, {"window", "gone"}}),
            error("window \"gone\" not found"));
  const int draws = log.draws;
  // An item given as an object is made inline rather than named by rid.
  EXPECT_EQ(call("append", {{"rid", own_menu}, {"items", {{{"text", "Inline"}}}}}), ok(nullptr));
  // own_menu is now both "other"'s menu and the application menu shown on "main", so one change
  // redraws two bars.
  EXPECT_EQ(log.draws, draws + 2);
}

TEST_F(MenuCommands, PopupsReadWhereAndRefuseWhenTheWindowIsNotShown) {
  const std::uint32_t menu = make("Menu");
  EXPECT_EQ(call("popup", {{"rid", menu}}), ok(nullptr));
  EXPECT_EQ(call("popup", {{"rid", menu}, {"window", "other"}, {"at", {{"Physical", {{"x", 4}, {"y", 6}}}}}}),
            ok(nullptr));
  // A Logical point without y is refused before the backend is asked, which is why only two
  // pop-ups are recorded below.
  EXPECT_EQ(
      call("popup", {{"rid", menu}, {"at", {{"Logical", {{"x", 1}}}}}}),
      error(
          "invalid args `at` for command `popup`: invalid type: map, expected {\"Logical\": {\"x\", \"y\"}} "
          "or {\"Physical\": {...}}"));
  log.refusal = "not shown";
  // The backend's refusal text becomes the command's error unchanged.
  EXPECT_EQ(call("popup", {{"rid", menu}}), error("not shown"));
  ASSERT_EQ(log.popups.size(), 2u);
  EXPECT_EQ(log.popups[0].first, "main");
  EXPECT_FALSE(log.popups[0].second);
  EXPECT_EQ(log.popups[1].first, "other");
  ASSERT_TRUE(log.popups[1].second);
  EXPECT_EQ(log.popups[1].second->x, 4);
  EXPECT_TRUE(log.popups[1].second->physical);
}

TEST_F(MenuCommands, AClickRunsTheHandlerInItsPageAndAnnouncesTheItem) {
  // A listener in "other" with handler 40; the answer 1 is its listener id, used in the expected
  // delivery script.
  ASSERT_EQ(fake::call(events, host, "listen", {{"event", "vireo:menu-event"}, {"handler", 40}}, "other"),
            ok(1));
  const std::uint32_t item = make("MenuItem", {{"id", "save"}}, 17);
  const std::uint32_t check = make("Check");
  const std::uint32_t quit = make("Predefined", {{"item", "Quit"}});
  const std::uint32_t copy = make("Predefined", {{"item", "Copy"}});
  ASSERT_EQ(call("set_as_app_menu", {{"rid", make("Menu")}}), ok(nullptr));

  // The item was made from "main", so its handler 17 runs there even though the click came from
  // "other"'s menu.
  log.clicks->activated(node(item), "other");
  EXPECT_EQ(host.window(0).fake_webview().scripts, (std::vector{vireo::callback_script(17, "save")}));
  const std::vector<vireo::PageEventListener> listener{{40, 1}};
  // The announcement goes to the listening page with the item's id, not to the window clicked in.
  EXPECT_EQ(host.window(1).fake_webview().scripts,
            (std::vector{vireo::event_delivery_script("vireo:menu-event", {{"id", "save"}}, listener)}));

  const int draws = log.draws;
  // A check click changes no bar at once; the redraw of both windows waits for the host's pending
  // tasks.
  log.clicks->activated(node(check), "main");  // the other copies of a check item follow, later
  EXPECT_EQ(log.draws, draws);
  host.run_pending();
  EXPECT_EQ(log.draws, draws + 2);

  log.clicks->activated(node(copy), "other");
  EXPECT_EQ(log.predefined, (std::vector{std::pair<std::string, std::string>{"other", "Copy"}}));
  // Copy goes to the backend's run_predefined with the clicking window; Quit instead asks the host
  // to quit with code 0.
  EXPECT_FALSE(host.quit_code);
  log.clicks->activated(node(quit), "main");
  EXPECT_EQ(host.quit_code, 0);
  // Two scripts: the "save" announcement and the check item's, whose id is its rid as a string;
  // neither predefined click adds one.
  EXPECT_EQ(host.window(1).fake_webview().scripts.size(), 2u);  // predefined items are not announced
}

}  // namespace
