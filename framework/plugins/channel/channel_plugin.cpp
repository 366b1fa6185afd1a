/*
 * Answers every "fetch" call to the "__VIREO_CHANNEL__" plug-in with a failure naming the
 * requested channel, because no channel is ever opened. Any other command gets false, so this
 * plug-in leaves it unhandled.
 */
#include "plugins/channel/channel_plugin.hpp"

#include <string>

namespace vireo::plugins {
namespace {

class ChannelPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "__VIREO_CHANNEL__"; }
  Status initialize(PluginHost&, const nlohmann::json&) override { return ok_status(); }
  bool handle(std::string_view command, CommandCall& call, PluginHost&) override {
    if (command != "fetch") return false;
    std::string id = "(none)";
    // Without the "vireo-channel-id" header the answer reads "channel (none) not found".
    if (const auto* value = find_header(call.message.headers, "vireo-channel-id")) id = *value;
    deliver_reply(std::move(call.replier), ReplyFailure{"channel " + id + " not found"});
    return true;
  }
};

}  // namespace

std::unique_ptr<Plugin> make_channel_plugin() {
  return std::make_unique<ChannelPlugin>();
}

}  // namespace vireo::plugins
