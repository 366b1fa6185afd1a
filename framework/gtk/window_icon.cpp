// Placeholder until the icon images are compiled in: no default window icon.
#include "vireo/window_icon.hpp"

namespace vireo {
std::optional<RgbaImage> load_default_window_icon() {
  return std::nullopt;
}
}  // namespace vireo
