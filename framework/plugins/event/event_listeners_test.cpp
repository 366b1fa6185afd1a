// Event names and which listeners an event reaches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/event/event_listeners.hpp"

namespace {

TEST(EventNames, AllowedCharacters) {
  // "-" and "::" pass because only the character set is checked; no rule requires a letter.
  for (const char* name : {"a", "Z9", "my-event", "app/ready", "vireo://drag", "snake_case", "-", "::"}) {
    EXPECT_TRUE(vireo::is_valid_event_name(name)) << name;
  }
  for (const char* name : {"", " ", "a b", "a.b", "a*", "é", "a\n", "x?", "a#b", "%41"}) {
    EXPECT_FALSE(vireo::is_valid_event_name(name)) << name;
  }
  // Built with an explicit length so the NUL stays inside the name instead of ending the C string
  // at "a".
  EXPECT_FALSE(vireo::is_valid_event_name(std::string("a\0b", 3)));
}

TEST(EventNames, ErrorTextQuotesTheName) {
  EXPECT_EQ(
      vireo::invalid_event_name_text("a b"),
      "invalid event name \"a b\": an event name is made of ASCII letters, digits, '-', '/', ':' and '_'");
}

// Gives the web view and its window the same label, so a target with that label matches either
// way.
vireo::PageListener page(std::uint64_t id, std::string label, std::uint32_t callback) {
  return vireo::PageListener{id, label, label, callback};
}

std::vector<vireo::EventId> ids(const std::vector<vireo::Listener>& listeners) {
  std::vector<vireo::EventId> out;
  for (const auto& l : listeners) out.push_back(l.id);
  return out;
}

// Ids run 1 to 5 in adding order. other_event shares web view 1 with main_a and main_b, but only
// the "ping" listeners come back, in the order 1, 2, 3, 5.
TEST(EventListeners, EmitReachesEveryListenerOfTheNameAndEmitToOnlyTheTargetsPages) {
  vireo::EventListeners table;
  const auto main_a = table.add("ping", page(1, "main", 100));
  const auto second = table.add("ping", page(2, "second", 200));
  const auto native = table.add("ping", vireo::NativeListener{[](const vireo::Event&) {}});
  const auto other_event = table.add("pong", page(1, "main", 101));
  const auto main_b = table.add("ping", page(1, "main", 102));

  EXPECT_EQ(ids(table.reached_by("ping", std::nullopt)), (std::vector{main_a, second, native, main_b}));
  EXPECT_EQ(ids(table.reached_by("ping", "main")), (std::vector{main_a, main_b}));
  EXPECT_EQ(ids(table.reached_by("ping", "second")), (std::vector{second}));
  // Targets and event names match exactly: "Main", "" and "Ping" each reach nothing.
  EXPECT_TRUE(table.reached_by("ping", "Main").empty());
  EXPECT_TRUE(table.reached_by("ping", "").empty());
  EXPECT_EQ(ids(table.reached_by("pong", std::nullopt)), (std::vector{other_event}));
  EXPECT_TRUE(table.reached_by("Ping", std::nullopt).empty());
}

TEST(EventListeners, EmitToMatchesTheWindowLabelOfAWebView) {
  vireo::EventListeners table;
  // The web view "side-panel" sits inside window "main", and a target with either label reaches
  // it.
  const auto inner = table.add("e", vireo::PageListener{7, "side-panel", "main", 1});
  EXPECT_EQ(ids(table.reached_by("e", "main")), (std::vector{inner}));
  EXPECT_EQ(ids(table.reached_by("e", "side-panel")), (std::vector{inner}));
}

TEST(EventListeners, APageRemovesOnlyItsOwnListenersAndAWebViewTakesItsListenersAlong) {
  vireo::EventListeners table;
  const auto mine = table.add("e", page(1, "main", 10));
  const auto theirs = table.add("e", page(2, "second", 20));
  const auto native = table.add("e", vireo::NativeListener{[](const vireo::Event&) {}});

  // Removing a listener needs the right id, name and owning web view, and only page listeners can
  // be removed this way.
  EXPECT_FALSE(table.remove_page_listener("e", theirs, 1));    // another view's
  EXPECT_FALSE(table.remove_page_listener("e", native, 1));    // a native one
  EXPECT_FALSE(table.remove_page_listener("other", mine, 1));  // under another name
  EXPECT_TRUE(table.remove_page_listener("e", mine, 1));
  EXPECT_FALSE(table.remove_page_listener("e", mine, 1));  // gone already

  // theirs is a page listener, so the native remover refuses it even though the id exists.
  EXPECT_FALSE(table.remove_native_listener(theirs));
  // Dropping web view 2 takes theirs with it, which leaves only the native listener.
  table.remove_webview(2);
  EXPECT_EQ(ids(table.reached_by("e", std::nullopt)), (std::vector{native}));
  EXPECT_TRUE(table.remove_native_listener(native));
  EXPECT_TRUE(table.reached_by("e", std::nullopt).empty());
}

TEST(EventListeners, IdsAreNeverReused) {
  vireo::EventListeners table;
  const auto first = table.add("e", page(1, "main", 1));
  // The counter keeps advancing after the only listener is removed, so the second add gets 2, not
  // 1.
  table.remove_webview(1);
  const auto second = table.add("e", page(1, "main", 1));
  EXPECT_NE(first, 0u);
  EXPECT_NE(first, second);
}

}  // namespace
