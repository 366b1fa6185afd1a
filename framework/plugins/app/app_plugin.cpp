// Placeholder: registered under its name; its commands come with the built-in plug-ins' work.
#include "builtin/builtin_plugins.hpp"
#include "builtin/registered_plugin.hpp"

namespace vireo::plugins {

std::unique_ptr<Plugin> make_app_plugin() {
  return std::make_unique<RegisteredPlugin>("app");
}

}  // namespace vireo::plugins
