/*
 * Serves the "event" plug-in. The page commands listen, unlisten, emit and emit_to are found
 * through a command table and read their arguments from a PluginRequest. Native code reaches the
 * same listener table through listen_native and emit. Every emit, whether from a page or native
 * code, goes through emit, which sends one batch of listeners to each page and then runs the
 * native handlers. initialize must run first, because emit finds web views through the host it
 * stores.
 */
#include "plugins/event/event_plugin.hpp"

#include <array>
#include <map>
#include <vector>

namespace vireo::plugins {

Result<std::string, CommandError> read_event_name(const PluginRequest& request) {
  auto name = request.read<std::string>("event");
  // A missing or mistyped "event" argument reports that error before the name itself is checked.
  if (!name) return std::move(name).error();
  if (!is_valid_event_name(*name)) return CommandError(invalid_event_name_text(*name));
  return std::move(name).value();
}

EventPlugin& EventPlugin::of(AppHandle& app) {
  // Casts whatever is registered as "event" to this type; a dynamic_cast on a reference throws
  // std::bad_cast when the types differ.
  return dynamic_cast<EventPlugin&>(*app.find_plugin("event"));
}

Status EventPlugin::initialize(PluginHost& host, const nlohmann::json&) {
  host_ = &host;
  return ok_status();
}

bool EventPlugin::handle(std::string_view command, CommandCall& call, PluginHost& host) {
  using Command = CommandEntry<PluginAnswer (EventPlugin::*)(const PluginRequest&)>;
  // Pairs each command name with the member function that answers it; answer_from_table receives
  // this table, the request and this plug-in.
  static constexpr std::array kCommands{
      Command{"listen", &EventPlugin::on_listen},
      Command{"unlisten", &EventPlugin::on_unlisten},
      Command{"emit", &EventPlugin::on_emit},
      Command{"emit_to", &EventPlugin::on_emit_to},
  };
  return answer_from_table(kCommands, PluginRequest{name(), command, call, host}, *this);
}

PluginAnswer EventPlugin::on_listen(const PluginRequest& request) {
  auto event = read_event_name(request);
  if (!event) return failure(std::move(event).error());
  auto handler = request.read<std::uint32_t>("handler");
  if (!handler) return failure(std::move(handler).error());
  const WebviewIdentity& source = request.source();
  // Refuses when the host no longer has the sender's web view, so no listener is stored for a page
  // that is gone.
  if (request.host.webview_with_id(source.id) == nullptr) return failure("the calling web view is gone");
  const EventId id = listeners_.add(std::move(event).value(),
                                    PageListener{source.id, source.label, source.window_label, *handler});
  // The page receives the id as a JSON number, and later passes it back to unlisten as "eventId".
  return nlohmann::json(id);
}

PluginAnswer EventPlugin::on_unlisten(const PluginRequest& request) {
  auto event = read_event_name(request);
  if (!event) return failure(std::move(event).error());
  auto id = request.read<std::uint32_t>("eventId");
  if (!id) return failure(std::move(id).error());
  // The result is ignored, so the answer is null whether or not this page had a listener with that
  // id and name.
  listeners_.remove_page_listener(*event, *id, request.source().id);
  return nlohmann::json();
}

PluginAnswer EventPlugin::emit_from_page(const PluginRequest& request, bool targeted) {
  std::optional<std::string> target;
  if (targeted) {
    // The target is read before the event name, so emit_to without "target" fails on "target"
    // first.
    auto label = request.read<std::string>("target");
    if (!label) return failure(std::move(label).error());
    target = std::move(label).value();
  }
  auto event = read_event_name(request);
  if (!event) return failure(std::move(event).error());
  auto payload = find_optional_argument_value(request.argument("payload"));
  if (!payload) return failure(std::move(payload).error());
  const nlohmann::json value = *payload == nullptr ? nlohmann::json() : **payload;
  emit(*event, value, target);
  return nlohmann::json();
}

EventId EventPlugin::listen_native(std::string event, EventHandler handler) {
  return listeners_.add(std::move(event), NativeListener{std::move(handler)});
}

void EventPlugin::emit(std::string_view event, const nlohmann::json& payload,
                       const std::optional<std::string>& target) {
  // A copy: native handlers may listen, unlisten and emit while this event is handed out.
  const std::vector<Listener> reached = listeners_.reached_by(event, target);
  // Groups page listeners by web view so each view gets one delivery that carries all its
  // listeners; listeners 1 and 2 in view A and 3 in view B make two deliveries.
  std::map<std::uint64_t, std::vector<PageEventListener>> by_view;
  for (const Listener& listener : reached) {
    if (const auto* page = std::get_if<PageListener>(&listener.target))
      by_view[page->webview_id].push_back(PageEventListener{page->callback, listener.id});
  }
  for (const auto& [webview_id, listeners] : by_view) {
    // Web views that have gone away since their listeners were added are skipped.
    if (Webview* view = host_->webview_with_id(webview_id)) view->deliver_event(event, payload, listeners);
  }
  const Event native_event{std::string(event), payload};
  for (const Listener& listener : reached) {
    const auto* native = std::get_if<NativeListener>(&listener.target);
    // A handler run earlier in this loop may have removed this one.
    if (native != nullptr && listeners_.contains(listener.id)) native->handler(native_event);
  }
}

std::unique_ptr<Plugin> make_event_plugin() {
  return std::make_unique<EventPlugin>();
}

}  // namespace vireo::plugins
