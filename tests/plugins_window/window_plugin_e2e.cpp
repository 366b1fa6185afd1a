#include <gtest/gtest.h>

#include "host_session.hpp"

using nlohmann::json;
using namespace std::chrono_literals;

TEST(WindowPlugin, Smoke) {
  const json calls = json::parse(R"([
    ["plugin:window|get_all_windows", {}], ["plugin:window|scale_factor", {}],
    ["plugin:window|inner_position", {}], ["plugin:window|outer_position", {}],
    ["plugin:window|inner_size", {}], ["plugin:window|outer_size", {}],
    ["plugin:window|is_fullscreen", {}], ["plugin:window|is_minimized", {}], ["plugin:window|is_maximized", {}],
    ["plugin:window|is_focused", {}], ["plugin:window|is_decorated", {}], ["plugin:window|is_resizable", {}],
    ["plugin:window|is_maximizable", {}], ["plugin:window|is_minimizable", {}], ["plugin:window|is_closable", {}],
    ["plugin:window|is_visible", {}], ["plugin:window|is_enabled", {}], ["plugin:window|title", {}],
    ["plugin:window|current_monitor", {}], ["plugin:window|primary_monitor", {}],
    ["plugin:window|monitor_from_point", {"x": 5, "y": 5}], ["plugin:window|available_monitors", {}],
    ["plugin:window|cursor_position", {}], ["plugin:window|theme", {}], ["plugin:window|is_always_on_top", {}],
    ["plugin:window|activity_name", {}], ["plugin:window|scene_identifier", {}],
    ["plugin:window|internal_toggle_maximize", {}], ["plugin:window|is_maximized", {}],
    ["plugin:webview|get_all_webviews", {}], ["plugin:webview|webview_position", {}],
    ["plugin:webview|webview_size", {}], ["plugin:webview|internal_toggle_devtools", {}]
  ])");
  for (bool wm : {false, true}) {
    e2e::SessionOptions options;
    options.window_manager = wm;
    e2e::HostSession session(e2e::calls_query(calls), options);
    json result = session.wait_report("result");
    auto w = session.window();
    std::cout << "WM " << wm << " window " << w.x << "," << w.y << " " << w.width << "x" << w.height << "\n";
    for (std::size_t i = 0; i < calls.size(); ++i) std::cout << calls[i][0] << " -> " << result[i].dump() << "\n";
    std::cout << session.host().standard_error() << "\n";
  }
}
