// The "event" plug-in: listeners in pages and in native code, and the delivery of events to them.
//
//   listen   {event, handler: callback id}          -> the listener's id
//   unlisten {event, eventId}                       -> null (also when the page has no such listener)
//   emit     {event, payload?}                      -> null, after handing the event to every listener
//   emit_to  {target: label, event, payload?}       -> null, after handing it to the target's listeners
//
// A page's listener is called through its callback: window.__VIREO_INTERNALS__.runCallback(handler,
// {event, id, payload}) in the top-level document of its web view. Pages may remove only their own
// listeners; a page's listeners end with it. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "plugins/event/event_listeners.hpp"
#include "plugins/plugin_request.hpp"

namespace vireo::plugins {

class EventPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "event"; }
  Status initialize(PluginHost& host, const nlohmann::json&) override;
  bool handle(std::string_view command, CommandCall& call, PluginHost& host) override;
  void page_ended(std::uint64_t webview_id) override { listeners_.remove_webview(webview_id); }

  EventId listen_native(std::string event, EventHandler handler);
  // Hands the event to the listeners it reaches (see plugins/event/events.hpp); the name is valid.
  void emit(std::string_view event, const nlohmann::json& payload, const std::optional<std::string>& target);

  // The event plug-in of a running application.
  static EventPlugin& of(AppHandle& app);

 private:
  PluginAnswer on_listen(const PluginRequest& request);
  PluginAnswer on_unlisten(const PluginRequest& request);
  PluginAnswer on_emit(const PluginRequest& request) { return emit_from_page(request, false); }
  PluginAnswer on_emit_to(const PluginRequest& request) { return emit_from_page(request, true); }
  PluginAnswer emit_from_page(const PluginRequest& request, bool targeted);

  PluginHost* host_ = nullptr;
  EventListeners listeners_;
};

std::unique_ptr<Plugin> make_event_plugin();

// The call's "event" argument, a valid event name; else the argument error, or the
// invalid_event_name_text error. For every command that takes an event name.
Result<std::string, CommandError> read_event_name(const PluginRequest& request);

}  // namespace vireo::plugins
