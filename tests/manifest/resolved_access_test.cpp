// The resolved access table: 94 commands granted to local pages of the window "main", the opener's
// global scope, nothing denied.
#include <gtest/gtest.h>

#include <map>

#include "app_manifest.hpp"

namespace {

using manifest_test::app_manifest;

const vireo::ResolvedAccess& access() {
  return app_manifest().resolved_access;
}

// The map iterates in sorted key order, so all keys of one plugin are adjacent and can be counted
// as runs.
TEST(ResolvedAccess, KeysPerPlugin) {
  const auto& allowed = access().allowed_commands;
  ASSERT_EQ(allowed.size(), 94U);
  EXPECT_EQ(allowed.begin()->first, "plugin:app|bundle_type");
  EXPECT_EQ(std::prev(allowed.end())->first, "plugin:window|title");

  std::vector<std::pair<std::string, std::size_t>> per_plugin;  // in key order
  for (const auto& [key, grants] : allowed) {
    ASSERT_TRUE(key.starts_with("plugin:")) << key;
    const auto bar = key.find('|');
    ASSERT_NE(bar, std::string::npos) << key;
    // 7 is the length of "plugin:"; for "plugin:app|version" the bar is at 10, giving "app".
    const std::string plugin = key.substr(7, bar - 7);
    // A new run starts whenever the plugin name changes, which relies on the adjacency above.
    if (per_plugin.empty() || per_plugin.back().first != plugin) per_plugin.emplace_back(plugin, 0);
    ++per_plugin.back().second;
  }
  const std::vector<std::pair<std::string, std::size_t>> expected{
      {"app", 8},  {"event", 4},     {"image", 5}, {"menu", 22},   {"opener", 2},
      {"path", 8}, {"resources", 1}, {"tray", 12}, {"webview", 4}, {"window", 28}};
  EXPECT_EQ(per_plugin, expected);
}

TEST(ResolvedAccess, GrantedAndUngrantedCommands) {
  const auto& allowed = access().allowed_commands;
  for (const char* key : {"plugin:app|version", "plugin:app|vireo_version", "plugin:opener|open_url",
                          "plugin:opener|reveal_item_in_dir", "plugin:window|internal_toggle_maximize",
                          "plugin:webview|internal_toggle_devtools", "plugin:tray|set_icon"}) {
    EXPECT_TRUE(allowed.contains(std::string(key))) << key;
  }
  // Matching is exact: a wrong case in plugin or command, a bare command name or the "core"
  // default set name are all absent.
  for (const char* key : {"plugin:opener|open_path", "plugin:window|close", "plugin:window|toggle_maximize",
                          "plugin:App|version", "plugin:app|Version", "greet", "plugin:core|default"}) {
    EXPECT_FALSE(allowed.contains(std::string(key))) << key;
  }
}

TEST(ResolvedAccess, EveryKeyHasItsOwnGrantForLocalPagesOfMain) {
  auto main = vireo::GlobPattern::compile("main");
  ASSERT_TRUE(main.ok());
  EXPECT_FALSE(main->has_wildcard);
  EXPECT_FALSE(main->is_recursive);
  // The single grant every key must equal: one window pattern compiled from "main", a
  // LocalContext, and the remaining fields empty.
  const vireo::CommandGrant expected{std::nullopt, {*main}, {}, vireo::LocalContext{}};
  const vireo::CommandGrant* previous = nullptr;
  for (const auto& [key, grants] : access().allowed_commands) {
    ASSERT_EQ(grants.size(), 1U) << key;
    EXPECT_EQ(grants[0], expected) << key;
    EXPECT_TRUE(grants[0].window_patterns[0].matches("main"));
    EXPECT_FALSE(grants[0].window_patterns[0].matches("Main"));
    // Distinct addresses show that each key holds its own grant object rather than sharing one.
    EXPECT_NE(&grants[0], previous);
    previous = &grants[0];
  }
}

TEST(ResolvedAccess, ScopesAndFlags) {
  const vireo::ResolvedAccess& a = access();
  EXPECT_TRUE(a.denied_commands.empty());
  EXPECT_TRUE(a.command_scopes.empty());
  EXPECT_FALSE(a.app_permissions_declared);
  ASSERT_EQ(a.global_scopes.size(), 1U);
  const vireo::ScopeGrant* opener = a.global_scopes.find("opener");
  ASSERT_NE(opener, nullptr);
  std::vector<nlohmann::json> urls;
  for (const char* pattern : {"mailto:*", "tel:*", "http://*", "https://*"}) {
    nlohmann::json value = nlohmann::json::object();
    value["url"] = pattern;
    urls.push_back(value);
  }
  EXPECT_EQ(opener->allowed, urls);
  EXPECT_TRUE(opener->denied.empty());
  // The app's own key has no global scope entry; the opener's is the only one.
  EXPECT_EQ(a.global_scopes.find(vireo::kAppAclKey), nullptr);
}

}  // namespace
