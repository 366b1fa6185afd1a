#include "event/event_plugin.hpp"

#include <array>

#include "builtin/builtin_plugins.hpp"
#include "window/window_lookup.hpp"

namespace vireo::plugins {
namespace {

std::string json_text(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// One script per web view: the payload once, then each listener's callback with the event object.
// The payload goes through JSON.parse rather than as an object literal, so that it arrives exactly
// as a page's own JSON would ("__proto__" stays a plain member).
std::string delivery_script(std::string_view event, const nlohmann::json& payload,
                            const std::vector<const Listener*>& listeners) {
  std::string script =
      "(function () {\n  const internals = window.__VIREO_INTERNALS__;\n  if (!internals) return;\n"
      "  const payload = JSON.parse(" +
      json_text(json_text(payload)) + ");\n  const event = " + json_text(std::string(event)) + ";\n";
  for (const Listener* listener : listeners) {
    const auto& page = std::get<PageListener>(listener->target);
    script += "  internals.runCallback(" + std::to_string(page.callback) +
              ", { event, id: " + std::to_string(listener->id) + ", payload });\n";
  }
  script += "})();\n";
  return script;
}

}  // namespace

EventPlugin::~EventPlugin() {
  // Views still alive keep their signals: disconnect them before the handlers' data goes.
  for (auto& [id, watched] : watched_) {
    g_signal_handler_disconnect(watched->view, watched->load_handler);
    g_signal_handler_disconnect(watched->view, watched->destroy_handler);
  }
}

EventPlugin& EventPlugin::of(AppHandle& app) {
  return dynamic_cast<EventPlugin&>(*state_of(app).find_plugin("event"));
}

bool EventPlugin::handle(std::string_view command, CommandCall& call, AppHandle& app) {
  using Command = CommandEntry<PluginAnswer (EventPlugin::*)(const PluginRequest&)>;
  static constexpr std::array kCommands{
      Command{"listen", &EventPlugin::on_listen},
      Command{"unlisten", &EventPlugin::on_unlisten},
      Command{"emit", &EventPlugin::on_emit},
      Command{"emit_to", &EventPlugin::on_emit_to},
  };
  return answer_from_table(kCommands, PluginRequest{name(), command, call, state_of(app)}, *this);
}

namespace {

// The event name argument, checked.
Result<std::string, CommandError> event_name(const PluginRequest& request) {
  auto name = request.read<std::string>("event");
  if (!name) return std::move(name).error();
  if (!is_valid_event_name(*name)) return CommandError(invalid_event_name_text(*name));
  return std::move(name).value();
}

}  // namespace

PluginAnswer EventPlugin::on_listen(const PluginRequest& request) {
  auto event = event_name(request);
  if (!event) return failure(std::move(event).error());
  auto handler = request.read<std::uint32_t>("handler");
  if (!handler) return failure(std::move(handler).error());
  const WebviewIdentity& source = request.source();
  if (find_web_view(request.app, source.id) == nullptr) return failure("the calling web view is gone");
  watch(request.app, source.id);
  const EventId id = listeners_.add(std::move(event).value(),
                                    PageListener{source.id, source.label, source.window_label, *handler});
  return nlohmann::json(id);
}

PluginAnswer EventPlugin::on_unlisten(const PluginRequest& request) {
  auto event = event_name(request);
  if (!event) return failure(std::move(event).error());
  auto id = request.read<std::uint32_t>("eventId");
  if (!id) return failure(std::move(id).error());
  listeners_.remove_page_listener(*event, *id, request.source().id);
  return nlohmann::json();
}

PluginAnswer EventPlugin::emit_from_page(const PluginRequest& request, bool targeted) {
  std::optional<std::string> target;
  if (targeted) {
    auto label = request.read<std::string>("target");
    if (!label) return failure(std::move(label).error());
    target = std::move(label).value();
  }
  auto event = event_name(request);
  if (!event) return failure(std::move(event).error());
  auto payload = find_optional_argument_value(request.argument("payload"));
  if (!payload) return failure(std::move(payload).error());
  const nlohmann::json value = *payload == nullptr ? nlohmann::json() : **payload;
  emit(request.app, *event, value, target);
  return nlohmann::json();
}

EventId EventPlugin::listen_native(std::string event, EventHandler handler) {
  return listeners_.add(std::move(event), NativeListener{std::move(handler)});
}

void EventPlugin::unlisten_native(EventId id) {
  listeners_.remove_native_listener(id);
}

void EventPlugin::emit(Application::State& app, std::string_view event, const nlohmann::json& payload,
                       const std::optional<std::string>& target) {
  // A copy: native handlers may listen, unlisten and emit while this event is handed out.
  const std::vector<Listener> reached = listeners_.reached_by(event, target);
  std::map<std::uint64_t, std::vector<const Listener*>> by_view;
  for (const Listener& listener : reached) {
    if (const auto* page = std::get_if<PageListener>(&listener.target))
      by_view[page->webview_id].push_back(&listener);
  }
  for (const auto& [webview_id, listeners] : by_view) {
    WebKitWebView* view = find_web_view(app, webview_id);
    if (view == nullptr) continue;
    const std::string script = delivery_script(event, payload, listeners);
    webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
  }
  const Event native_event{std::string(event), payload};
  for (const Listener& listener : reached) {
    const auto* native = std::get_if<NativeListener>(&listener.target);
    // A handler run earlier in this loop may have removed this one.
    if (native != nullptr && listeners_.contains(listener.id)) native->handler(native_event);
  }
}

void EventPlugin::watch(Application::State& app, std::uint64_t webview_id) {
  if (watched_.contains(webview_id)) return;
  WebKitWebView* view = find_web_view(app, webview_id);
  auto watched = std::make_unique<WatchedView>();
  watched->owner = this;
  watched->id = webview_id;
  watched->view = view;
  watched->load_handler =
      g_signal_connect(view, "load-changed", G_CALLBACK(&EventPlugin::on_load_changed), watched.get());
  watched->destroy_handler =
      g_signal_connect(view, "destroy", G_CALLBACK(&EventPlugin::on_destroy), watched.get());
  watched_.emplace(webview_id, std::move(watched));
}

void EventPlugin::forget(std::uint64_t webview_id) {
  listeners_.remove_webview(webview_id);
}

void EventPlugin::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // The page that registered the listeners is going away; the next one starts without any.
  if (event != WEBKIT_LOAD_STARTED) return;
  auto* watched = static_cast<WatchedView*>(data);
  watched->owner->forget(watched->id);
}

void EventPlugin::on_destroy(GtkWidget*, gpointer data) {
  auto* watched = static_cast<WatchedView*>(data);
  EventPlugin* owner = watched->owner;
  const std::uint64_t id = watched->id;
  g_signal_handler_disconnect(watched->view, watched->load_handler);
  g_signal_handler_disconnect(watched->view, watched->destroy_handler);
  owner->forget(id);
  owner->watched_.erase(id);  // frees `watched`
}

std::unique_ptr<Plugin> make_event_plugin() {
  return std::make_unique<EventPlugin>();
}

}  // namespace vireo::plugins
