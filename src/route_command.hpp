// Placeholder until the command road lands: declines every call.
#pragma once

#include "vireo/ipc.hpp"

namespace velmora {

class RouteCommand final : public vireo::CommandRouter {
 public:
  bool route(vireo::CommandCall call) override {
    vireo::discard_command_call(std::move(call));
    return false;
  }
};

}  // namespace velmora
