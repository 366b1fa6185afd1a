// The window plug-in's portable part against the stand-in backend: each command reads its arguments,
// finds its window and shapes its answer; the end-to-end tables prove the same commands on GTK.
#include <gtest/gtest.h>

#include "fake_host.hpp"
#include "plugins/window/window_plugin.hpp"

namespace {

using fake::Answer;
using fake::error;
using fake::ok;
using nlohmann::json;
using vireo::WindowAction;
using vireo::WindowQuery;
using vireo::WindowSetting;

// Each test starts from the same host: "main" at index 0 and "other" at index 1, with the plug-in
// initialized against it. Commands without a label act on main, the caller's own window.
class WindowCommands : public testing::Test {
 protected:
  WindowCommands() {
    auto& main = host.add_window("main");
    // Scale 2 is what turns the physical values of the set_size and set_position rows into logical
    // ones, by halving them.
    main.scale = 2;
    main.inner = {10, 20, 800, 600};
    main.outer = {8, 0, 804, 622};
    main.queries = {
        {WindowQuery::Maximizable, true}, {WindowQuery::Resizable, true}, {WindowQuery::Visible, true}};
    main.title_text = "Velmora";
    main.theme_value = vireo::Theme::Dark;
    // The left monitor ends where the right one begins, at x 1920, so a point at x 1920 falls on
    // the right one. The right monitor has no name, which answers as null.
    main.all_monitors = {vireo::Monitor{"left", {0, 0, 1920, 1080}, {0, 30, 1920, 1050}, 1},
                         vireo::Monitor{std::nullopt, {1920, 0, 2560, 1440}, {1920, 0, 2560, 1440}, 2}};
    // Only main has a current monitor and a cursor; other answers null and an error for them.
    main.current = main.all_monitors[0];
    main.cursor = std::pair{12.5, 40.0};
    // Other keeps no theme of its own, which reads as light.
    host.add_window("other").title_text = "Other";
    EXPECT_TRUE(plugin->initialize(host, nullptr).ok());
  }
  // Arguments default to an empty object, so a command called with no label acts on the caller's
  // window.
  Answer call(std::string_view command, json args = json::object()) {
    return fake::call(*plugin, host, command, std::move(args));
  }
  // Windows are indexed in the order the constructor added them.
  fake::FakeWindow& main() { return host.window(0); }
  fake::FakeWindow& other() { return host.window(1); }

  fake::FakeHost host;
  std::unique_ptr<vireo::Plugin> plugin = vireo::plugins::make_window_plugin();
};

// The answer expected for the left monitor: scaleFactor is a double even though the stored scale
// is an integer.
const json kLeft = {
    {"name", "left"},
    {"size", {{"width", 1920}, {"height", 1080}}},
    {"position", {{"x", 0}, {"y", 0}}},
    {"workArea", {{"position", {{"x", 0}, {"y", 30}}}, {"size", {{"width", 1920}, {"height", 1050}}}}},
    {"scaleFactor", 1.0}};
// A monitor without a name answers null for it, not a missing key.
const json kRight = {
    {"name", nullptr},
    {"size", {{"width", 2560}, {"height", 1440}}},
    {"position", {{"x", 1920}, {"y", 0}}},
    {"workArea", {{"position", {{"x", 1920}, {"y", 0}}}, {"size", {{"width", 2560}, {"height", 1440}}}}},
    {"scaleFactor", 2.0}};

// A null label means the same as no label. An unknown label or a wrong type fails with the
// messages shown, and a command the plug-in does not take gives a default Answer.
TEST_F(WindowCommands, ReadingBackAnswersInTheShapePagesGet) {
  const struct {
    const char* command;
    json args;
    Answer expected;
  } rows[] = {
      {"get_all_windows", json::object(), ok({"main", "other"})},
      {"scale_factor", json::object(), ok(2.0)},
      {"inner_position", json::object(), ok({{"x", 10}, {"y", 20}})},
      {"outer_size", json::object(), ok({{"width", 804}, {"height", 622}})},
      {"is_maximizable", json::object(), ok(true)},
      {"is_fullscreen", json::object(), ok(false)},
      {"title", json::object(), ok("Velmora")},
      {"title", {{"label", "other"}}, ok("Other")},
      {"title", {{"label", nullptr}}, ok("Velmora")},
      {"theme", json::object(), ok("dark")},
      {"theme", {{"label", "other"}}, ok("light")},
      {"current_monitor", json::object(), ok(kLeft)},
      {"current_monitor", {{"label", "other"}}, ok(nullptr)},
      {"available_monitors", json::object(), ok({kLeft, kRight})},
      {"monitor_from_point", {{"x", 1920}, {"y", 5}}, ok(kRight)},
      {"monitor_from_point", {{"x", -1}, {"y", 5}}, ok(nullptr)},
      {"cursor_position", json::object(), ok({{"x", 12.5}, {"y", 40.0}})},
      {"cursor_position", {{"label", "other"}}, error("this display has no pointer")},
      {"title", {{"label", "nowhere"}}, error("window \"nowhere\" not found")},
      {"title",
       {{"label", 5}},
       error("invalid args `label` for command `title`: invalid type: integer `5`, expected a string")},
      {"monitor_from_point",
       {{"x", 1}},
       error("invalid args `y` for command `monitor_from_point`: command monitor_from_point missing required "
             "key y")},
      {"no_such_command", json::object(), Answer{}},
  };
  // Each failure prints its command and arguments, so the failing row can be told apart.
  for (const auto& row : rows) {
    EXPECT_EQ(call(row.command, row.args), row.expected) << row.command << " " << row.args.dump();
  }
}

// Setting the title writes title_text rather than a setting, which is why main's settings stay
// empty. Always-on-top with label "other" lands on other only.
TEST_F(WindowCommands, ActingChangesTheNamedWindowOnly) {
  EXPECT_EQ(call("set_title", {{"value", "New"}}), ok(nullptr));
  EXPECT_EQ(call("set_always_on_top", {{"label", "other"}, {"value", true}}), ok(nullptr));
  EXPECT_EQ(call("minimize"), ok(nullptr));
  EXPECT_EQ(call("internal_toggle_maximize"), ok(nullptr));
  EXPECT_EQ(call("internal_toggle_maximize", {{"label", "other"}}), ok(nullptr));  // not resizable: nothing
  EXPECT_EQ(main().title_text, "New");
  // Minimize and the toggle are recorded on main in call order.
  EXPECT_EQ(main().actions, (std::vector{WindowAction::Minimize, WindowAction::ToggleMaximize}));
  EXPECT_TRUE(main().settings.empty());
  EXPECT_EQ(other().settings, (std::vector{std::pair{WindowSetting::AlwaysOnTop, true}}));
  EXPECT_TRUE(other().actions.empty());
}

// Physical values are divided by the window's scale of 2 before they reach it: a width of 301
// becomes 151 and an x of -40 becomes -20, while logical values pass unchanged. A zero side, an x
// of 1e9 or a map without height is refused, and nothing is applied.
TEST_F(WindowCommands, SizesAndPlacesAreLogicalPixelsOfTheWindow) {
  const struct {
    const char* command;
    json value;
    Answer expected;
    std::optional<std::pair<int, int>> applied;
  } rows[] = {
      {"set_size", {{"Logical", {{"width", 300}, {"height", 200}}}}, ok(nullptr), std::pair{300, 200}},
      {"set_size", {{"Physical", {{"width", 301}, {"height", 200}}}}, ok(nullptr), std::pair{151, 100}},
      {"set_position", {{"Physical", {{"x", -40}, {"y", 0}}}}, ok(nullptr), std::pair{-20, 0}},
      {"set_size",
       {{"Logical", {{"width", 0}, {"height", 200}}}},
       error("invalid args `value` for command `set_size`: a size must be positive"),
       std::nullopt},
      {"set_position",
       {{"Logical", {{"x", 1e9}, {"y", 0}}}},
       error("invalid args `value` for command `set_position`: a value out of range"),
       std::nullopt},
      {"set_size",
       {{"Logical", {{"width", 3}}}},
       error("invalid args `value` for command `set_size`: invalid type: map, expected {\"Logical\": "
             "{\"width\", "
             "\"height\"}} or {\"Physical\": {...}}"),
       std::nullopt},
  };
  for (const auto& row : rows) {
    auto& window = main();
    // Both lists are cleared for every row, so each row sees only its own change.
    window.sizes.clear();
    window.places.clear();
    EXPECT_EQ(call(row.command, {{"value", row.value}}), row.expected) << row.value.dump();
    // Set_size rows are checked against sizes, set_position rows against places.
    const auto& changes = std::string_view(row.command) == "set_size" ? window.sizes : window.places;
    if (row.applied) {
      EXPECT_EQ(changes, (std::vector{*row.applied})) << row.value.dump();
    } else {
      EXPECT_TRUE(changes.empty()) << row.value.dump();
    }
  }
}

// Closing takes the window's web view and with it the request being answered: the window goes only
// once the call has its answer.
TEST_F(WindowCommands, CloseAndDestroyWaitForTheAnswer) {
  // Both calls answer at once, while neither window has a recorded action yet.
  EXPECT_EQ(call("close"), ok(nullptr));
  EXPECT_EQ(call("destroy", {{"label", "other"}}), ok(nullptr));
  EXPECT_TRUE(main().actions.empty());
  EXPECT_TRUE(other().actions.empty());
  // Running the deferred work is what delivers Close and Destroy to their windows.
  host.run_pending();
  EXPECT_EQ(main().actions, (std::vector{WindowAction::Close}));
  EXPECT_EQ(other().actions, (std::vector{WindowAction::Destroy}));
}

}  // namespace
