// The application's own command router: it answers `greet` and leaves every other command to the
// framework's not-found answer.
#pragma once

#include <string>
#include <string_view>

#include "vireo/ipc.hpp"

namespace velmora {

// Keeps nothing between calls. Called by the framework on the main thread, after the invoke key and
// the access test; it makes no access decision of its own.
class RouteCommand final : public vireo::CommandRouter {
 public:
  // `greet` {name: string} is answered with the greeting, or with the argument error; returns true.
  // Any other name is released unanswered; returns false.
  bool route(vireo::CommandCall call) override;
};

// The greeting for `name`, exactly as received.
std::string greeting(std::string_view name);

}  // namespace velmora
