// The "window" and "webview" plug-ins called from a local page in the window "main" (1280 × 800),
// each answer compared with what the X server says about the real window; the same calls from a
// remote page are refused, and the tray's from a local page find no plug-in.
#include <gtest/gtest.h>

#include "host_session.hpp"

using nlohmann::json;

namespace {

using e2e::error;
using e2e::ok;
using Step = e2e::CallStep;

// Builds a step whose call is the two-element array [command key, args] that the calls page
// expects.
Step call(const std::string& key, json args, json expected) {
  return Step{json::array({key, std::move(args)}), std::move(expected)};
}

// The single monitor of the test X server: named "screen", at (0, 0), with a work area equal to
// the whole screen. monitor(1920, 1080, 2.0) keeps the pixel size and changes only scaleFactor.
json monitor(int width, int height, double scale) {
  const json size{{"width", width}, {"height", height}};
  const json origin{{"x", 0}, {"y", 0}};
  return {{"name", "screen"},
          {"size", size},
          {"position", origin},
          {"workArea", {{"position", origin}, {"size", size}}},
          {"scaleFactor", scale}};
}

// Read-only boolean commands, in the same order as the `expected` array in granted_steps; the two
// arrays are paired index by index.
const char* const kWindowReaders[] = {"is_fullscreen", "is_minimized", "is_maximized",   "is_focused",
                                      "is_decorated",  "is_resizable", "is_maximizable", "is_minimizable",
                                      "is_closable",   "is_visible",   "is_enabled",     "is_always_on_top"};

// Every granted window and webview command, with the answers a 1280 × 800 window at (0, 0) on a
// 1920 × 1080 screen without a window manager gives.
std::vector<Step> granted_steps() {
  const json screen = monitor(1920, 1080, 1.0);
  // Inner and outer geometry are equal here because no window manager adds a frame. Framed values
  // are checked in FrameAndMaximizeUnderAWindowManager.
  std::vector<Step> steps{
      call("plugin:window|get_all_windows", json::object(), ok({"main"})),
      call("plugin:window|scale_factor", json::object(), ok(1.0)),
      call("plugin:window|inner_position", json::object(), ok({{"x", 0}, {"y", 0}})),
      call("plugin:window|outer_position", json::object(), ok({{"x", 0}, {"y", 0}})),
      call("plugin:window|inner_size", json::object(), ok({{"width", 1280}, {"height", 800}})),
      call("plugin:window|outer_size", json::object(), ok({{"width", 1280}, {"height", 800}})),
  };
  // One answer per kWindowReaders entry by position: false for is_fullscreen, is_minimized,
  // is_maximized and is_always_on_top, true for the rest. Reordering either array changes what is
  // checked.
  const bool expected[] = {false, false, false, true, true, true, true, true, true, true, true, false};
  for (std::size_t i = 0; i < std::size(kWindowReaders); ++i) {
    steps.push_back(call(std::string("plugin:window|") + kWindowReaders[i], json::object(), ok(expected[i])));
  }
  // monitor_from_point takes a screen-pixel point: (1919, 1079.5) lies inside the 1920 × 1080
  // screen, while x = 1920 is one past its last column and finds no monitor. The cursor answer is
  // the pointer position the test sets before the host starts.
  const std::vector<Step> rest{
      call("plugin:window|title", json::object(), ok("Vireo Test Host")),
      call("plugin:window|title", {{"label", "main"}}, ok("Vireo Test Host")),
      call("plugin:window|current_monitor", json::object(), ok(screen)),
      call("plugin:window|primary_monitor", json::object(), ok(screen)),
      call("plugin:window|available_monitors", json::object(), ok({screen})),
      call("plugin:window|monitor_from_point", {{"x", 1919}, {"y", 1079.5}}, ok(screen)),
      call("plugin:window|monitor_from_point", {{"x", 1920}, {"y", 5}}, ok(nullptr)),
      call("plugin:window|cursor_position", json::object(), ok({{"x", 300.0}, {"y", 200.0}})),
      call("plugin:window|theme", json::object(), ok("light")),
      call("plugin:window|activity_name", json::object(),
           error("activity_name is not supported on Linux: a window belongs to an Android activity only on "
                 "Android, and Linux has none")),
      call("plugin:window|scene_identifier", json::object(),
           error("scene_identifier is not supported on Linux: a window belongs to a scene only on iOS, and "
                 "Linux has none")),
      // Without a window manager nobody grants the maximize request: the window stays as it is.
      call("plugin:window|internal_toggle_maximize", json::object(), ok(nullptr)),
      call("plugin:window|is_maximized", json::object(), ok(false)),
      call("plugin:webview|get_all_webviews", json::object(),
           ok({{{"label", "main"}, {"windowLabel", "main"}}})),
      call("plugin:webview|webview_position", json::object(), ok({{"x", 0}, {"y", 0}})),
      call("plugin:webview|webview_size", json::object(), ok({{"width", 1280}, {"height", 800}})),
      call("plugin:webview|internal_toggle_devtools", json::object(),
           error("the developer tools are disabled for webview \"main\"")),
      // Bad arguments.
      call("plugin:window|title", {{"label", "Main"}}, error("window \"Main\" not found")),
      call("plugin:window|title", {{"label", 5}},
           error("invalid args `label` for command `title`: invalid type: integer `5`, expected a string")),
      call("plugin:window|monitor_from_point", {{"x", 1}},
           error("invalid args `y` for command `monitor_from_point`: command monitor_from_point missing "
                 "required "
                 "key y")),
      call("plugin:webview|webview_size", {{"label", "other"}}, error("webview \"other\" not found")),
  };
  // expect_each_answer pairs answers with steps by index, so this order is also the order the
  // answers must come back in.
  steps.insert(steps.end(), rest.begin(), rest.end());
  return steps;
}

// Checks the page's answers first, then the X server's own view of the window. A host that
// reported 1280 × 800 but showed another size still fails.
TEST(WindowPlugin, GrantedCommandsAnswerWhatTheXServerShows) {
  const auto steps = granted_steps();
  e2e::SessionOptions options;
  // Must match the cursor_position answer in granted_steps; the pointer is moved before the host
  // is launched.
  options.pointer = {300, 200};
  e2e::HostSession session(e2e::calls_query(steps), options);
  e2e::expect_each_answer(steps, session.wait_report("result"));
  const auto window = session.window();
  EXPECT_EQ(window.width, 1280);
  EXPECT_EQ(window.height, 800);
  EXPECT_EQ(window.x, 0);
  EXPECT_EQ(window.y, 0);
}

// Under a window manager the frame surrounds the client area, and maximize is granted.
TEST(WindowPlugin, FrameAndMaximizeUnderAWindowManager) {
  // The expected answers are null placeholders: only the calls are sent, and the answers are
  // checked below against the frame the window manager chose.
  const std::vector<Step> steps{
      call("plugin:window|inner_position", json::object(), json()),
      call("plugin:window|outer_position", json::object(), json()),
      call("plugin:window|inner_size", json::object(), json()),
      call("plugin:window|outer_size", json::object(), json()),
  };
  e2e::SessionOptions options;
  options.window_manager = true;
  e2e::HostSession session(e2e::calls_query(steps), options);
  const json answers = session.wait_report("result");
  const auto window = session.window();
  // The extents arrive as left, right, top, bottom, the order in which they are read below.
  const auto frame = session.display().frame_extents(window.id);
  ASSERT_EQ(frame.size(), 4u);
  const int left = static_cast<int>(frame[0]), right = static_cast<int>(frame[1]);
  const int top = static_cast<int>(frame[2]), bottom = static_cast<int>(frame[3]);
  EXPECT_GT(top, 0) << "openbox draws a title bar";
  // The outer rectangle grows from the client area by the frame. With extents {2, 2, 24, 2} and
  // the client at (2, 24), the outer position is (0, 0) and the outer size is 1284 × 826.
  EXPECT_EQ(answers[0], ok({{"x", window.x}, {"y", window.y}}));
  EXPECT_EQ(answers[1], ok({{"x", window.x - left}, {"y", window.y - top}}));
  EXPECT_EQ(answers[2], ok({{"width", 1280}, {"height", 800}}));
  EXPECT_EQ(answers[3], ok({{"width", 1280 + left + right}, {"height", 800 + top + bottom}}));
}

TEST(WindowPlugin, TitleBarToggleMaximizesAndRestores) {
  e2e::SessionOptions options;
  options.window_manager = true;
  e2e::HostSession session("scenario=maximize-toggle", options);
  const json result = session.wait_report("result");
  // The scenario reports the maximized state before, during and after a toggle. By the time
  // window() asks the X server, the window is back to 1280 × 800.
  EXPECT_EQ(result["before"], false);
  EXPECT_EQ(result["maximized"]["isMaximized"], true);
  EXPECT_EQ(result["after"], false);
  // Maximized, the client area filled the screen below openbox's title bar.
  const json size = result["maximized"]["innerSize"];
  EXPECT_EQ(size["width"], 1920);
  // The height is only bounded because the title bar takes part of the screen's 1080 rows.
  EXPECT_GT(size["height"].get<int>(), 1000);
  const auto window = session.window();
  EXPECT_EQ(window.width, 1280);
  EXPECT_EQ(window.height, 800);
}

// At GDK_SCALE=2 every physical answer is twice the logical one, as the X server has it.
TEST(WindowPlugin, PhysicalPixelsAtScaleTwo) {
  // Window and webview sizes double to 2560 × 1600. The monitor keeps its 1920 × 1080 size with
  // scaleFactor 2.0, and the cursor answer equals the pointer position set below.
  const std::vector<Step> steps{
      call("plugin:window|scale_factor", json::object(), ok(2.0)),
      call("plugin:window|inner_size", json::object(), ok({{"width", 2560}, {"height", 1600}})),
      call("plugin:webview|webview_size", json::object(), ok({{"width", 2560}, {"height", 1600}})),
      call("plugin:window|primary_monitor", json::object(), ok(monitor(1920, 1080, 2.0))),
      call("plugin:window|cursor_position", json::object(), ok({{"x", 600.0}, {"y", 400.0}})),
  };
  e2e::SessionOptions options;
  options.env = {{"GDK_SCALE", "2"}};
  options.pointer = {600, 400};
  e2e::HostSession session(e2e::calls_query(steps), options);
  e2e::expect_each_answer(steps, session.wait_report("result"));
  const auto window = session.window();
  // The X server holds the physical size, twice the 1280 × 800 seen in the unscaled tests.
  EXPECT_EQ(window.width, 2560);
  EXPECT_EQ(window.height, 1600);
}

TEST(WindowPlugin, PageApiWrapsTheCommands) {
  e2e::HostSession session("scenario=window-api");
  const json result = session.wait_report("result");
  // Each field is what the scenario gathered through the page-side API. "activity" holds the
  // failed call's answer object, so only its ok flag is checked.
  EXPECT_EQ(result["label"], "main");
  EXPECT_EQ(result["all"], json({"main"}));
  EXPECT_EQ(result["title"], "Vireo Test Host");
  EXPECT_EQ(result["innerSize"]["width"], 1280);
  EXPECT_EQ(result["innerSize"]["height"], 800);
  EXPECT_EQ(result["outerPosition"], (json{{"x", 0}, {"y", 0}}));
  EXPECT_EQ(result["maximizable"], true);
  EXPECT_EQ(result["theme"], "light");
  EXPECT_EQ(result["monitors"], 1);
  EXPECT_EQ(result["primaryName"], "screen");
  EXPECT_EQ(result["webviewLabel"], "main");
  EXPECT_EQ(result["webviewSize"], (json{{"width", 1280}, {"height", 800}}));
  EXPECT_EQ(result["webviews"], json({"main"}));
  EXPECT_EQ(result["combined"], (json{{"label", "main"}, {"title", "Vireo Test Host"}}));
  EXPECT_EQ(result["activity"]["ok"], false);
  // The framework's twelve members, and the opener's, which its own page API adds.
  EXPECT_EQ(result["members"], json({"app", "core", "dpi", "event", "image", "menu", "mocks", "opener",
                                     "path", "tray", "webview", "webviewWindow", "window"}));
}

// The inspector docks below the page: the page's viewport shrinks while it is open.
TEST(WebviewPlugin, DevtoolsOpenAndCloseWhenTheWebViewHasThem) {
  e2e::SessionOptions options;
  // Without this flag, internal_toggle_devtools answers with the "disabled" error expected in
  // granted_steps.
  options.host_args = {"--devtools"};
  e2e::HostSession session("scenario=devtools", options);
  EXPECT_EQ(session.wait_report("result"),
            (json{{"opened", ok(nullptr)}, {"closed", ok(nullptr)}, {"shrank", true}, {"restored", true}}));
}

// Every granted command of the three plug-ins, and the tray's.
std::vector<std::string> granted_keys() {
  // Holds 28 window keys, 4 webview keys and 22 menu keys, 54 in all. The 12 tray commands are
  // kept apart in kTrayCommands because a local page finds no tray plug-in.
  std::vector<std::string> keys;
  for (const char* command :
       {"activity_name",      "available_monitors", "current_monitor", "cursor_position",
        "get_all_windows",    "inner_position",     "inner_size",      "internal_toggle_maximize",
        "is_always_on_top",   "is_closable",        "is_decorated",    "is_enabled",
        "is_focused",         "is_fullscreen",      "is_maximizable",  "is_maximized",
        "is_minimizable",     "is_minimized",       "is_resizable",    "is_visible",
        "monitor_from_point", "outer_position",     "outer_size",      "primary_monitor",
        "scale_factor",       "scene_identifier",   "theme",           "title"}) {
    keys.push_back(std::string("plugin:window|") + command);
  }
  for (const char* command :
       {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}) {
    keys.push_back(std::string("plugin:webview|") + command);
  }
  for (const char* command : {"append",
                              "create_default",
                              "get",
                              "insert",
                              "is_checked",
                              "is_enabled",
                              "items",
                              "new",
                              "popup",
                              "prepend",
                              "remove",
                              "remove_at",
                              "set_accelerator",
                              "set_as_app_menu",
                              "set_as_help_menu_for_nsapp",
                              "set_as_window_menu",
                              "set_as_windows_menu_for_nsapp",
                              "set_checked",
                              "set_enabled",
                              "set_icon",
                              "set_text",
                              "text"}) {
    keys.push_back(std::string("plugin:menu|") + command);
  }
  return keys;
}

// Twelve tray commands, used both for the remote refusal and for the local "plugin tray not found"
// case.
const char* const kTrayCommands[] = {"get_by_id",
                                     "new",
                                     "remove_by_id",
                                     "set_icon",
                                     "set_icon_as_template",
                                     "set_icon_with_as_template",
                                     "set_menu",
                                     "set_show_menu_on_left_click",
                                     "set_temp_dir_path",
                                     "set_title",
                                     "set_tooltip",
                                     "set_visible"};

TEST(PluginAccess, RemotePagesAreRefusedEveryGrantedCommand) {
  std::vector<Step> steps;
  for (const auto& key : granted_keys()) {
    // Every call gets empty args, yet the expected answer is the ACL refusal naming the full key.
    // A remote call is therefore refused before its arguments are checked, even for
    // monitor_from_point.
    steps.push_back(call(key, json::object(), error("Command " + key + " not allowed by ACL")));
  }
  for (const char* command : kTrayCommands) {
    const std::string key = std::string("plugin:tray|") + command;
    steps.push_back(call(key, json::object(), error("Command " + key + " not allowed by ACL")));
  }
  // 54 granted keys plus 12 tray commands; this count fails first if either list gains or loses an
  // entry.
  ASSERT_EQ(steps.size(), 66u);
  e2e::SessionOptions options;
  options.origin = e2e::Origin::Remote;
  e2e::HostSession session(e2e::calls_query(steps), options);
  e2e::expect_each_answer(steps, session.wait_report("result"));
}

TEST(PluginAccess, TrayCallsFromALocalPageFindNoPlugin) {
  std::vector<Step> steps;
  for (const char* command : kTrayCommands) {
    steps.push_back(
        call(std::string("plugin:tray|") + command, json::object(), error("plugin tray not found")));
  }
  // Default options load the page locally, where the calls get past the access check and then fail
  // to find the tray plug-in.
  e2e::HostSession session(e2e::calls_query(steps));
  e2e::expect_each_answer(steps, session.wait_report("result"));
}

}  // namespace
