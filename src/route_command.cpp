#include "route_command.hpp"

#include <string>

namespace velmora {
namespace {

constexpr std::string_view kGreetCommand = "greet";

}  // namespace

std::string greeting(std::string_view name) {
  std::string text = "Hello, ";
  text.append(name).append("! You've been greeted from C++!");
  return text;
}

bool RouteCommand::route(vireo::CommandCall call) {
  // Byte for byte: a name that differs in case or length is not `greet`.
  if (call.message.command != kGreetCommand) {
    vireo::discard_command_call(std::move(call));
    return false;
  }
  const vireo::ArgumentRequest request{kGreetCommand, "name", call.message, call.grants, std::nullopt};
  auto name = vireo::read_string_argument(request);
  if (name) {
    vireo::respond_with_result(std::move(call.replier), greeting(*name));
  } else {
    vireo::deliver_reply(std::move(call.replier), vireo::ReplyFailure{std::move(name).error()});
  }
  return true;
}

}  // namespace velmora
