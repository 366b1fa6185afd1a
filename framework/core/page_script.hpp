// The script texts that native code runs in a page: a page-side callback called with one value, and
// an event handed to a page's listeners. Values go in as JSON text through JSON.parse rather than as
// literals, so that they arrive exactly as a page's own JSON would ("__proto__" stays a plain
// member); text that is not UTF-8 becomes U+FFFD.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vireo {

// window.__VIREO_INTERNALS__.runCallback(<callback>, JSON.parse(<argument as JSON text>))
std::string callback_script(std::uint32_t callback, const nlohmann::json& argument);

// A listener of a page: the page-side callback and the listener's id.
struct PageEventListener {
  std::uint32_t callback = 0;
  std::uint32_t id = 0;
};

// One script for all of a page's listeners of one event: the payload once, then each listener's
// callback with {event, id, payload}. A page without the bridge runs nothing.
std::string event_delivery_script(std::string_view event, const nlohmann::json& payload,
                                  std::span<const PageEventListener> listeners);

}  // namespace vireo
