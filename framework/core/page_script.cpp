/*
 * Builds the JavaScript texts that native code runs in a page. Each value is serialised twice:
 * first to JSON text, then that text to a JSON string literal. The page's JSON.parse then rebuilds
 * the original value.
 */
#include "core/page_script.hpp"

namespace vireo {
namespace {

// Compact output (indent -1) keeps non-ASCII as UTF-8 because ensure_ascii is false, and the
// replace handler substitutes invalid UTF-8 instead of throwing.
std::string json_text(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string callback_script(std::uint32_t callback, const nlohmann::json& argument) {
  // The inner json_text gives the argument's JSON text, and the outer one quotes and escapes it.
  // For example, {"a":1} reaches the page as JSON.parse("{\"a\":1}").
  return "window.__VIREO_INTERNALS__.runCallback(" + std::to_string(callback) + ", JSON.parse(" +
         json_text(json_text(argument)) + "))";
}

std::string event_delivery_script(std::string_view event, const nlohmann::json& payload,
                                  std::span<const PageEventListener> listeners) {
  // The event name goes in as a JSON string literal, and the payload is parsed once and shared by
  // every listener's call.
  std::string script =
      "(function () {\n  const internals = window.__VIREO_INTERNALS__;\n  if (!internals) return;\n"
      "  const payload = JSON.parse(" +
      json_text(json_text(payload)) + ");\n  const event = " + json_text(std::string(event)) + ";\n";
  // An empty span leaves a function that only parses the payload.
  for (const PageEventListener& listener : listeners) {
    script += "  internals.runCallback(" + std::to_string(listener.callback) +
              ", { event, id: " + std::to_string(listener.id) + ", payload });\n";
  }
  script += "})();\n";
  return script;
}

}  // namespace vireo
