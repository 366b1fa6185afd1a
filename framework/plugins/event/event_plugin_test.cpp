// The event plug-in's portable part against the stand-in backend: which pages and native handlers an
// event reaches, and the script each page is handed.
#include <gtest/gtest.h>

#include "core/page_script.hpp"
#include "fake_host.hpp"
#include "plugins/event/event_plugin.hpp"
#include "plugins/event/events.hpp"

namespace {

using fake::error;
using fake::ok;
using nlohmann::json;

// Each test starts with two windows, "main" and "other", and a fresh plug-in that is registered
// with the host and initialized, so listener ids begin at 1.
class EventCommands : public testing::Test {
 protected:
  EventCommands() {
    host.add_window("main");
    host.add_window("other");
    host.plugins.push_back(&plugin);
    EXPECT_TRUE(plugin.initialize(host, nullptr).ok());
  }
  // Sends `command` from the window labelled `from`, which is "main" unless another is given.
  fake::Answer call(std::string_view command, json args, const std::string& from = "main") {
    return fake::call(plugin, host, command, std::move(args), from);
  }
  std::vector<std::string>& scripts(std::size_t window) { return host.window(window).fake_webview().scripts; }

  fake::FakeHost host;
  vireo::plugins::EventPlugin plugin;
};

// The rows run in order against one plug-in, so the second listen gets id 2 and the failing rows
// add no listener.
TEST_F(EventCommands, ArgumentsAndRefusals) {
  const struct {
    const char* command;
    json args;
    const char* from;
    fake::Answer expected;
  } rows[] = {
      {"listen", {{"event", "ready"}, {"handler", 7}}, "main", ok(1)},
      {"listen", {{"event", "ready"}, {"handler", 8}}, "main", ok(2)},
      {"listen",
       {{"event", "a b"}, {"handler", 7}},
       "main",
       error("invalid event name \"a b\": an event name is made of ASCII letters, digits, '-', '/', ':' and "
             "'_'")},
      {"listen",
       {{"event", "ready"}},
       "main",
       error("invalid args `handler` for command `listen`: command listen missing required key handler")},
      {"listen", {{"event", "ready"}, {"handler", 9}}, "closed", error("the calling web view is gone")},
      {"unlisten", {{"event", "ready"}, {"eventId", 99}}, "main", ok(nullptr)},
      {"emit", {{"event", "ready"}}, "main", ok(nullptr)},
      {"emit_to",
       {{"event", "ready"}, {"payload", 1}},
       "main",
       error("invalid args `target` for command `emit_to`: command emit_to missing required key target")},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(call(row.command, row.args, row.from), row.expected) << row.command << row.args.dump();
  }
}

TEST_F(EventCommands, EachPageGetsOneScriptForItsListenersAndNativeHandlersRunToo) {
  // Three page listeners for "ready" (ids 1 and 2 in main, 3 in other) and one for "other-event"
  // (id 4); the native listener below takes id 5.
  ASSERT_EQ(call("listen", {{"event", "ready"}, {"handler", 7}}), ok(1));
  ASSERT_EQ(call("listen", {{"event", "ready"}, {"handler", 8}}), ok(2));
  ASSERT_EQ(call("listen", {{"event", "ready"}, {"handler", 5}}, "other"), ok(3));
  ASSERT_EQ(call("listen", {{"event", "other-event"}, {"handler", 6}}, "other"), ok(4));
  std::vector<json> native;
  ASSERT_TRUE(
      vireo::listen_event(host, "ready", [&](const vireo::Event& e) { native.push_back(e.payload); }));

  // Sent from "other", the event still reaches other's own listener, because the sender is not
  // left out.
  EXPECT_EQ(call("emit", {{"event", "ready"}, {"payload", {{"n", 1}}}}, "other"), ok(nullptr));
  // Each pair is {callback, listener id}, so both of main's listeners arrive in a single script.
  const std::vector<vireo::PageEventListener> main_listeners{{7, 1}, {8, 2}};
  const std::vector<vireo::PageEventListener> other_listeners{{5, 3}};
  EXPECT_EQ(scripts(0), (std::vector{vireo::event_delivery_script("ready", {{"n", 1}}, main_listeners)}));
  EXPECT_EQ(scripts(1), (std::vector{vireo::event_delivery_script("ready", {{"n", 1}}, other_listeners)}));
  // The native handler ran once, with the same payload.
  EXPECT_EQ(native, (std::vector<json>{{{"n", 1}}}));

  // A targeted emit reaches only the pages of that label, never native handlers.
  scripts(0).clear();
  scripts(1).clear();
  // No payload is given, so the script carries null.
  EXPECT_EQ(call("emit_to", {{"target", "other"}, {"event", "ready"}}), ok(nullptr));
  EXPECT_TRUE(scripts(0).empty());
  EXPECT_EQ(scripts(1), (std::vector{vireo::event_delivery_script("ready", nullptr, other_listeners)}));
  EXPECT_EQ(native.size(), 1u);
}

TEST_F(EventCommands, APagesListenersEndWithItAndOnlyItRemovesThem) {
  ASSERT_EQ(call("listen", {{"event", "ready"}, {"handler", 7}}), ok(1));
  ASSERT_EQ(call("listen", {{"event", "ready"}, {"handler", 5}}, "other"), ok(2));
  // "other" names main's listener 1; the answer is still null, and the listener stays.
  EXPECT_EQ(call("unlisten", {{"event", "ready"}, {"eventId", 1}}, "other"), ok(nullptr));  // not its own
  // Ending other's page drops its listener 2, so the emit below writes a script only to main.
  plugin.page_ended(host.window(1).webview().identity().id);
  ASSERT_TRUE(vireo::emit_event(host, "ready", json()).ok());
  EXPECT_EQ(scripts(0).size(), 1u);
  EXPECT_TRUE(scripts(1).empty());
  // Now main removes its own listener, so the next emit adds no script and main's count stays at
  // 1.
  EXPECT_EQ(call("unlisten", {{"event", "ready"}, {"eventId", 1}}), ok(nullptr));
  ASSERT_TRUE(vireo::emit_event(host, "ready", json()).ok());
  EXPECT_EQ(scripts(0).size(), 1u);
  // Native emit also rejects a name that contains a space.
  EXPECT_FALSE(vireo::emit_event(host, "bad name", json()).ok());
}

}  // namespace
