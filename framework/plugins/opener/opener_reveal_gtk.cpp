/*
 * Forwards revealing to the shared gtk::reveal_items helper and moves the completion along.
 */
#include "plugins/opener/opener_reveal.hpp"

#include <utility>

#include "gtk/desktop_launch.hpp"

namespace vireo::opener {

void reveal_items(const std::vector<std::string>& paths, LaunchDone done) {
  gtk::reveal_items(paths, std::move(done));
}

}  // namespace vireo::opener
