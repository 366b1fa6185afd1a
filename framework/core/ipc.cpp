// Placeholder until the command road lands.
#include "vireo/ipc.hpp"

namespace vireo {

void discard_command_call(CommandCall call) {
  (void)call;
}
void deliver_reply(CommandReplier, CommandReply) {}
const std::string* find_header(const HeaderMap& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (key == name) return &value;
  }
  return nullptr;
}

}  // namespace vireo
