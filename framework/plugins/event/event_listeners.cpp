/*
 * Keeps every event listener in one map keyed by id. Ids come from a counter that only rises, so
 * walking the map visits listeners in the order they were added, which reached_by relies on. A
 * page's listeners are removed one at a time by their own web view, or all together when that view
 * ends; native listeners are removed by id.
 */
#include "plugins/event/event_listeners.hpp"

#include <algorithm>

#include "vireo/ipc.hpp"

namespace vireo {

bool is_valid_event_name(std::string_view name) {
  // The empty name fails, and so does any byte outside the listed ASCII ranges, such as either
  // byte of "é" or an embedded NUL.
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '/' || c == ':' || c == '_';
  });
}

std::string invalid_event_name_text(std::string_view name) {
  return "invalid event name " + json_string_text(name) +
         ": an event name is made of ASCII letters, digits, '-', '/', ':' and '_'";
}

EventId EventListeners::add(std::string event, std::variant<PageListener, NativeListener> target) {
  const EventId id = next_id_++;
  listeners_.emplace(id, Listener{id, std::move(event), std::move(target)});
  return id;
}

bool EventListeners::remove_page_listener(std::string_view event, EventId id, std::uint64_t webview_id) {
  const auto it = listeners_.find(id);
  // The event name must match as well, so an id given under another name removes nothing.
  if (it == listeners_.end() || it->second.event != event) return false;
  const auto* page = std::get_if<PageListener>(&it->second.target);
  if (page == nullptr || page->webview_id != webview_id) return false;
  listeners_.erase(it);
  return true;
}

bool EventListeners::remove_native_listener(EventId id) {
  const auto it = listeners_.find(id);
  if (it == listeners_.end() || !std::holds_alternative<NativeListener>(it->second.target)) return false;
  listeners_.erase(it);
  return true;
}

void EventListeners::remove_webview(std::uint64_t webview_id) {
  std::erase_if(listeners_, [webview_id](const auto& entry) {
    const auto* page = std::get_if<PageListener>(&entry.second.target);
    return page != nullptr && page->webview_id == webview_id;
  });
}

std::vector<Listener> EventListeners::reached_by(std::string_view event,
                                                 const std::optional<std::string>& target) const {
  std::vector<Listener> out;
  for (const auto& [id, listener] : listeners_) {
    if (listener.event != event) continue;
    if (target) {
      const auto* page = std::get_if<PageListener>(&listener.target);
      // Labels compare exactly and case-sensitively, and a native listener never matches a target.
      if (page == nullptr || (page->webview_label != *target && page->window_label != *target)) continue;
    }
    out.push_back(listener);
  }
  return out;
}

}  // namespace vireo
