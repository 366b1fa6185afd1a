// Showing files in the desktop's file manager: the freedesktop FileManager1 ShowItems call on the
// session bus, and when no file manager answers it, the containing folders opened with their
// default handler (gtk/desktop_launch.hpp, which the downloads bar uses as well). Main thread only; the
// outcome is reported on the main context.
#pragma once

#include <string>
#include <vector>

#include "plugins/opener/opener_launch.hpp"

namespace vireo::opener {

// `paths` are absolute paths of existing items, at least one.
void reveal_items(const std::vector<std::string>& paths, LaunchDone done);

}  // namespace vireo::opener
