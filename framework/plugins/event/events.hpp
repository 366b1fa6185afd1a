// Events between pages and native code. A page listens with the event plug-in ("listen") and gets
// each event in its top-level document; native code listens and emits with the functions below.
//
// Who receives what:
// - emit(name, payload) reaches every listener of `name`: pages' in every web view, and native ones.
// - A page's emit_to(target, name, payload) reaches only the listeners of `name` in web views whose
//   label, or whose window's label, is `target`. Native listeners have no label and do not receive it.
// A page's listeners end when it unlistens, when another document replaces it in its web view, and
// with the web view.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "vireo/app.hpp"
#include "vireo/result.hpp"

namespace vireo {

using EventId = std::uint32_t;

struct Event {
  std::string name;
  nlohmann::json payload;
};
using EventHandler = std::function<void(const Event&)>;

// Event names are one or more ASCII letters, digits, '-', '/', ':' and '_'.
bool is_valid_event_name(std::string_view name);
// "invalid event name \"<name>\": an event name is made of ASCII letters, digits, '-', '/', ':'
// and '_'" (the empty name too).
std::string invalid_event_name_text(std::string_view name);

// All main thread only. Native handlers run on the main thread, during the emit that reaches them;
// they may listen, unlisten and emit themselves. An invalid name is an error of kind "Event".
Status emit_event(AppHandle& app, std::string_view name, const nlohmann::json& payload);
Result<EventId> listen_event(AppHandle& app, std::string_view name, EventHandler handler);

}  // namespace vireo
