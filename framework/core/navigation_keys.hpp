// The browser keys that every window answers once the page has let them pass.
#pragma once

#include <optional>

#include "core/accelerator.hpp"

namespace vireo {

enum class NavigationAction { Reload, ReloadBypassingCache };

// F5 and Ctrl+R reload; Shift+F5 and Ctrl+Shift+R reload without the cache. `pressed` carries the
// key's lower-case keysym name and exactly the modifiers held; other keys give nothing.
// (Alt+Left and Alt+Right are decided in the page: see the history keys page script.)
std::optional<NavigationAction> navigation_key_action(const Accelerator& pressed);

}  // namespace vireo
