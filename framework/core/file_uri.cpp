#include "core/file_uri.hpp"

#include <glib.h>

#include "core/gobject_ptr.hpp"

namespace vireo {

std::string file_uri(const std::string& absolute_path) {
  GCharPtr uri(g_filename_to_uri(absolute_path.c_str(), nullptr, nullptr));
  return uri ? std::string(uri.get()) : std::string();
}

}  // namespace vireo
