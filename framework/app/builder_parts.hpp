// What the application builder holds; read by the backend's build.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vireo/app.hpp"

namespace vireo {

struct Builder::Parts {
  std::string invoke_key;
  // The framework's own plug-ins in their order, the channel plug-in last (app/builtin_plugins.hpp).
  std::vector<std::unique_ptr<Plugin>> builtin;
  // The application's plug-ins, in the order the builder added them.
  std::vector<std::unique_ptr<Plugin>> plugins;
  std::unique_ptr<CommandRouter> router;
  SetupStep setup;
};

// The router a builder starts with: declines every call.
class DecliningRouter final : public CommandRouter {
 public:
  bool route(CommandCall call) override;
};

}  // namespace vireo
