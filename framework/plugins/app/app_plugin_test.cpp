// The app plug-in's portable part against the stand-in backend.
#include <gtest/gtest.h>

#include "core/version.hpp"
#include "fake_host.hpp"
#include "plugins/app/app_plugin.hpp"

namespace {

using fake::error;
using fake::ok;
using nlohmann::json;

// The rows run in order, so the listener ids depend on earlier rows: the first register_listener
// gets 1, the rejected "a b" takes no id, and the last row gets 2 even though "other" asked to
// remove 1 before it.
TEST(AppCommands, WhatTheApplicationIsAndItsListeners) {
  fake::FakeHost host;
  host.add_window("main");
  host.add_window("other");
  auto& manifest = host.manifest_data;
  manifest.configuration.identifier = "app.velmora.test";
  manifest.configuration.product_name = "Velmora";
  manifest.package.display_name = "velmora-package";
  auto plugin = vireo::plugins::make_app_plugin();
  // The plug-in ignores its settings, so null is enough here.
  ASSERT_TRUE(plugin->initialize(host, nullptr).ok());

  const struct {
    const char* command;
    json args;
    const char* from;
    fake::Answer expected;
  } rows[] = {
      {"version", json::object(), "main", ok(manifest.package.version.to_string())},
      {"name", json::object(), "main", ok("Velmora")},
      {"identifier", json::object(), "main", ok("app.velmora.test")},
      {"vireo_version", json::object(), "main", ok(vireo::kVireoVersion)},
      {"bundle_type", json::object(), "main", ok(nullptr)},
      {"supports_multiple_windows", json::object(), "main", ok(true)},
      {"register_listener", {{"event", "back-button"}, {"handler", 3}}, "main", ok(1)},
      {"register_listener",
       {{"event", "a b"}, {"handler", 3}},
       "main",
       error("invalid event name \"a b\": an event name is made of ASCII letters, digits, '-', '/', ':' and "
             "'_'")},
      {"remove_listener", {{"event", "back-button"}, {"id", 1}}, "other", ok(nullptr)},
      {"remove_listener",
       {{"event", "back-button"}},
       "main",
       error("invalid args `id` for command `remove_listener`: command remove_listener missing required key "
             "id")},
      {"register_listener", {{"event", "back-button"}, {"handler", 4}}, "main", ok(2)},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(fake::call(*plugin, host, row.command, row.args, row.from), row.expected)
        << row.command << row.args.dump();
  }
  // Changed after the rows: version now prefers the configuration's "2.0.0" over the package's
  // version, and with product_name reset, name falls back to the package's display name.
  manifest.configuration.version = "2.0.0";
  manifest.configuration.product_name.reset();
  EXPECT_EQ(fake::call(*plugin, host, "version", json::object()), ok("2.0.0"));
  EXPECT_EQ(fake::call(*plugin, host, "name", json::object()), ok("velmora-package"));
}

// A page that registers a listener on every load keeps one at a time: each load ends the page
// before, and its listeners with it; another page's listeners stay until that page ends.
TEST(AppCommands, APagesListenersEndWithIt) {
  fake::FakeHost host;
  host.add_window("main");
  host.add_window("other");
  // Built directly rather than through make_app_plugin, so that listener_count is reachable.
  vireo::plugins::AppPlugin plugin;
  const json listener{{"event", "back-button"}, {"handler", 3}};
  // The listener of "other" takes id 1 and stays through the whole loop.
  ASSERT_EQ(fake::call(plugin, host, "register_listener", listener, "other"), ok(1));
  for (int load = 0; load < 5; ++load) {
    // Ids keep rising (2, 3, ... 6) across loads, while the count stays 2: one listener of "other"
    // and the current one of "main".
    ASSERT_EQ(fake::call(plugin, host, "register_listener", listener, "main"), ok(load + 2));
    EXPECT_EQ(plugin.listener_count(), 2u);
    // Ending main's web view removes only the listener it registered in this load.
    plugin.page_ended(host.window(0).webview().identity().id);
  }
  EXPECT_EQ(plugin.listener_count(), 1u);
  // Ending "other" removes the last listener.
  plugin.page_ended(host.window(1).webview().identity().id);
  EXPECT_EQ(plugin.listener_count(), 0u);
}

}  // namespace
