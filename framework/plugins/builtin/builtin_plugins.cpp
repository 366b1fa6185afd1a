#include "builtin/builtin_plugins.hpp"

#include <string>

namespace vireo::plugins {
namespace {

// Channels carry large answers in pieces. Nothing in this program opens one, so every fetch is
// answered with an error that names the channel asked for.
class ChannelPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "__VIREO_CHANNEL__"; }
  Status initialize(AppHandle&, const nlohmann::json&) override { return ok_status(); }
  bool handle(std::string_view command, CommandCall& call, AppHandle&) override {
    if (command != "fetch") return false;
    std::string id = "(none)";
    if (const auto* value = find_header(call.message.headers, "vireo-channel-id")) id = *value;
    deliver_reply(std::move(call.replier), ReplyFailure{"channel " + id + " not found"});
    return true;
  }
};

}  // namespace

std::vector<std::unique_ptr<Plugin>> make_builtin_plugins() {
  std::vector<std::unique_ptr<Plugin>> list;
  list.push_back(make_path_plugin());
  list.push_back(make_event_plugin());
  list.push_back(make_window_plugin());
  list.push_back(make_webview_plugin());
  list.push_back(make_app_plugin());
  list.push_back(make_resources_plugin());
  list.push_back(make_image_plugin());
  list.push_back(make_menu_plugin());
  return list;
}

std::unique_ptr<Plugin> make_channel_plugin() {
  return std::make_unique<ChannelPlugin>();
}

}  // namespace vireo::plugins
