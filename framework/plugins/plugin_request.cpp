/*
 * Sends a handler's answer: a failure as its error, a JSON binary value as raw bytes, and any
 * other value as JSON.
 */
#include "plugins/plugin_request.hpp"

namespace vireo::plugins {

void deliver_answer(CommandReplier replier, PluginAnswer answer) {
  if (!answer) {
    deliver_reply(std::move(replier), ReplyFailure{std::move(answer).error().error});
  } else if (answer->is_binary()) {
    std::vector<std::uint8_t> bytes = std::move(answer->get_binary());
    deliver_reply(std::move(replier), ReplySuccess{std::move(bytes)});
  } else {
    respond_with_json(std::move(replier), *answer);
  }
}

}  // namespace vireo::plugins
