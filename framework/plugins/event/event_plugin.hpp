// The "event" plug-in: listeners in pages and in native code, and the delivery of events to them.
//
//   listen   {event, handler: callback id}          -> the listener's id
//   unlisten {event, eventId}                       -> null (also when the page has no such listener)
//   emit     {event, payload?}                      -> null, after handing the event to every listener
//   emit_to  {target: label, event, payload?}       -> null, after handing it to the target's listeners
//
// A page's listener is called through its callback: window.__VIREO_INTERNALS__.runCallback(handler,
// {event, id, payload}) in the top-level document of its web view. Pages may remove only their own
// listeners. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app_state.hpp"
#include "builtin/plugin_request.hpp"
#include "vireo/event_listeners.hpp"

namespace vireo::plugins {

class EventPlugin final : public Plugin {
 public:
  EventPlugin() = default;
  EventPlugin(const EventPlugin&) = delete;
  EventPlugin& operator=(const EventPlugin&) = delete;
  ~EventPlugin() override;

  std::string_view name() const override { return "event"; }
  Status initialize(AppHandle&, const nlohmann::json&) override { return ok_status(); }
  bool handle(std::string_view command, CommandCall& call, AppHandle& app) override;

  EventId listen_native(std::string event, EventHandler handler);
  void unlisten_native(EventId id);
  // Hands the event to the listeners it reaches (see vireo/events.hpp); the name is valid.
  void emit(Application::State& app, std::string_view event, const nlohmann::json& payload,
            const std::optional<std::string>& target);

  // The event plug-in of a running application.
  static EventPlugin& of(AppHandle& app);

 private:
  // A web view whose page has listeners: they end when it starts another load or is destroyed.
  struct WatchedView {
    EventPlugin* owner = nullptr;
    std::uint64_t id = 0;
    WebKitWebView* view = nullptr;
    gulong load_handler = 0;
    gulong destroy_handler = 0;
  };
  void watch(Application::State& app, std::uint64_t webview_id);
  void forget(std::uint64_t webview_id);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer watched);
  static void on_destroy(GtkWidget* view, gpointer watched);

  PluginAnswer on_listen(const PluginRequest& request);
  PluginAnswer on_unlisten(const PluginRequest& request);
  PluginAnswer on_emit(const PluginRequest& request) { return emit_from_page(request, false); }
  PluginAnswer on_emit_to(const PluginRequest& request) { return emit_from_page(request, true); }
  PluginAnswer emit_from_page(const PluginRequest& request, bool targeted);

  EventListeners listeners_;
  std::map<std::uint64_t, std::unique_ptr<WatchedView>> watched_;
};

}  // namespace vireo::plugins
