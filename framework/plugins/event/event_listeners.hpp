// The table of event listeners behind the event plug-in: pages' listeners (a web view and the id of
// the page-side callback) and native ones (a handler), and which of them an event reaches. Not
// thread-safe: the event plug-in uses it on the main thread.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "plugins/event/events.hpp"

namespace vireo {

// A listener in a page: the web view it lives in and the callback registered there.
struct PageListener {
  std::uint64_t webview_id = 0;
  std::string webview_label;
  std::string window_label;
  std::uint32_t callback = 0;
};
struct NativeListener {
  EventHandler handler;
};

struct Listener {
  EventId id = 0;
  std::string event;
  std::variant<PageListener, NativeListener> target;
};

class EventListeners {
 public:
  // A fresh id (never 0, not reused while the table lives). The name is not checked here.
  EventId add(std::string event, std::variant<PageListener, NativeListener> target);
  // Removes the listener `id` of event `event` when it belongs to the web view `webview_id` (a
  // page may remove only its own); false when there is no such listener.
  bool remove_page_listener(std::string_view event, EventId id, std::uint64_t webview_id);
  // Removes the native listener `id`; false when there is none.
  bool remove_native_listener(EventId id);
  // Removes every listener of a web view (its page is gone).
  void remove_webview(std::uint64_t webview_id);
  bool contains(EventId id) const { return listeners_.contains(id); }

  // The listeners an event reaches, in the order they were added: with no target, every listener
  // of `event`; with a target label, the page listeners of `event` whose web view or window bears
  // that label.
  std::vector<Listener> reached_by(std::string_view event, const std::optional<std::string>& target) const;

 private:
  std::map<EventId, Listener> listeners_;
  EventId next_id_ = 1;
};

}  // namespace vireo
