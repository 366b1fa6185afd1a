#include "builtin/builtin_plugins.hpp"

#include <array>
#include <string>

namespace vireo::plugins {
namespace {

constexpr std::array<const char*, 8> kBuiltinNames = {"path", "event",     "window", "webview",
                                                      "app",  "resources", "image",  "menu"};

// A built-in plug-in registered under its name whose commands are not provided on this backend yet:
// the dispatcher answers each of its calls with a clear error naming the plug-in and the command.
class RegisteredPlugin final : public Plugin {
 public:
  explicit RegisteredPlugin(std::string name) : name_(std::move(name)) {}
  std::string_view name() const override { return name_; }
  Status initialize(AppHandle&, const nlohmann::json&) override { return ok_status(); }
  bool handle(std::string_view, CommandCall&, AppHandle&) override { return false; }

 private:
  std::string name_;
};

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
  for (const char* name : kBuiltinNames) list.push_back(std::make_unique<RegisteredPlugin>(name));
  return list;
}

std::unique_ptr<Plugin> make_channel_plugin() {
  return std::make_unique<ChannelPlugin>();
}

}  // namespace vireo::plugins
