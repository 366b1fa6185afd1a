// Which key presses reload the page once the page has let them pass.
#include <gtest/gtest.h>

#include <optional>

#include "core/navigation_keys.hpp"

namespace {

using vireo::Accelerator;
using vireo::NavigationAction;

// Each Accelerator row lists four modifier flags and then a key name, and the second field is what
// that press should do.
TEST(NavigationKeys, ReloadKeysAndNothingElse) {
  struct Case {
    Accelerator pressed;
    // std::nullopt means the press maps to no navigation action at all.
    std::optional<NavigationAction> action;
  };
  // F5 reloads with no flag or with the second flag alone, and r reloads with the first flag, with
  // or without the second; any other flag, bare r, or another key maps to nothing.
  const Case cases[] = {
      {{false, false, false, false, "F5"}, NavigationAction::Reload},
      {{true, false, false, false, "r"}, NavigationAction::Reload},
      {{false, true, false, false, "F5"}, NavigationAction::ReloadBypassingCache},
      {{true, true, false, false, "r"}, NavigationAction::ReloadBypassingCache},
      {{false, false, false, false, "r"}, std::nullopt},
      {{true, false, false, false, "F5"}, std::nullopt},
      {{true, false, true, false, "r"}, std::nullopt},
      {{true, false, false, true, "r"}, std::nullopt},
      {{false, false, true, false, "Left"}, std::nullopt},
      {{false, false, false, false, "F6"}, std::nullopt},
  };
  for (const auto& c : cases) {
    // The accelerator text names the failing row, since several rows share a key name.
    EXPECT_EQ(vireo::navigation_key_action(c.pressed), c.action)
        << vireo::toolkit_accelerator_text(c.pressed);
  }
}

}  // namespace
