// The webview plug-in's portable part against the stand-in backend.
#include <gtest/gtest.h>

#include "fake_host.hpp"
#include "plugins/webview/webview_plugin.hpp"

namespace {

using fake::error;
using fake::ok;
using nlohmann::json;

TEST(WebviewCommands, AnswersAndDevtools) {
  fake::FakeHost host;
  auto& main = host.add_window("main").fake_webview();
  // A 24-pixel offset, so webview_position must answer the web view's own bounds (y 24), not its
  // window's origin.
  main.rect = {0, 24, 800, 576};
  main.devtools = true;
  // A second window whose web view keeps its defaults: zero bounds and developer tools off, as the
  // rows for "other" below expect.
  host.add_window("other");
  auto plugin = vireo::plugins::make_webview_plugin();
  ASSERT_TRUE(plugin->initialize(host, nullptr).ok());

  // Rows run in order against the same host and plug-in, so the one successful toggle on "main" is
  // what the counters below see.
  const struct {
    const char* command;
    json args;
    fake::Answer expected;
  } rows[] = {
      {"get_all_webviews", json::object(),
       ok({{{"label", "main"}, {"windowLabel", "main"}}, {{"label", "other"}, {"windowLabel", "other"}}})},
      {"webview_position", json::object(), ok({{"x", 0}, {"y", 24}})},
      {"webview_size", json::object(), ok({{"width", 800}, {"height", 576}})},
      {"webview_size", {{"label", "other"}}, ok({{"width", 0}, {"height", 0}})},
      {"webview_size", {{"label", "gone"}}, error("webview \"gone\" not found")},
      {"internal_toggle_devtools", json::object(), ok(nullptr)},
      {"internal_toggle_devtools",
       {{"label", "other"}},
       error("the developer tools are disabled for webview \"other\"")},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(fake::call(*plugin, host, row.command, row.args), row.expected)
        << row.command << row.args.dump();
  }
  // The refused toggle on "other" must not reach its web view; only the caller's default web view,
  // "main", was toggled.
  EXPECT_EQ(main.devtools_toggles, 1);
  EXPECT_EQ(host.window(1).fake_webview().devtools_toggles, 0);
}

}  // namespace
