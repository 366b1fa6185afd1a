/*
 * Maps a pressed accelerator to a reload action by comparing it with four fixed entries.
 */
#include "core/navigation_keys.hpp"

#include <array>
#include <utility>

namespace vireo {
namespace {

Accelerator key(std::string name, bool control = false, bool shift = false) {
  return Accelerator{control, shift, false, false, std::move(name)};
}

}  // namespace

std::optional<NavigationAction> navigation_key_action(const Accelerator& pressed) {
  // Built once, on the first call; entries are checked in order and the first match wins.
  static const std::array<std::pair<Accelerator, NavigationAction>, 4> kKeys{{
      {key("F5"), NavigationAction::Reload},
      {key("r", true), NavigationAction::Reload},
      {key("F5", false, true), NavigationAction::ReloadBypassingCache},
      {key("r", true, true), NavigationAction::ReloadBypassingCache},
  }};
  for (const auto& [accelerator, action] : kKeys) {
    if (accelerator == pressed) return action;
  }
  return std::nullopt;
}

}  // namespace vireo
