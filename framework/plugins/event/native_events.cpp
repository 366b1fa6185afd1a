// The native side's events (plugins/event/events.hpp), carried by the event plug-in.
#include "plugins/event/event_plugin.hpp"
#include "plugins/event/events.hpp"

namespace vireo {
namespace {

// Wraps the shared invalid-name text as an error of kind "Event".
Error invalid_name(std::string_view name) {
  return Error{"Event", invalid_event_name_text(name)};
}

}  // namespace

Status emit_event(AppHandle& app, std::string_view name, const nlohmann::json& payload) {
  // The name is checked here because EventPlugin::emit expects a valid one; with no target, every
  // listener of the name is reached.
  if (!is_valid_event_name(name)) return invalid_name(name);
  plugins::EventPlugin::of(app).emit(name, payload, std::nullopt);
  return ok_status();
}

Result<EventId> listen_event(AppHandle& app, std::string_view name, EventHandler handler) {
  // The id comes from the same counter as the ids of page listeners.
  if (!is_valid_event_name(name)) return invalid_name(name);
  return plugins::EventPlugin::of(app).listen_native(std::string(name), std::move(handler));
}

}  // namespace vireo
