// One call of a built-in plug-in's command, as its handler sees it: arguments read with the
// router's argument reader and error texts, and the single answer.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vireo/app.hpp"
#include "vireo/command_arguments.hpp"
#include "vireo/ipc.hpp"

namespace vireo::plugins {

class PluginCall {
 public:
  PluginCall(std::string_view plugin, std::string_view command, CommandCall& call)
      : plugin_(plugin), command_(command), call_(call) {}

  // The argument under `key` as a T; argument errors name the command ("for command `join`").
  template <class T>
  Result<T, CommandError> argument(std::string_view key) const {
    return read_argument<T>(request(key));
  }
  ArgumentRequest request(std::string_view key) const {
    return ArgumentRequest{command_, key, call_.message, call_.grants, plugin_};
  }
  // The body when the page sent raw bytes instead of an argument object.
  const std::vector<std::uint8_t>* bytes_payload() const {
    return std::get_if<std::vector<std::uint8_t>>(&call_.message.body);
  }
  const WebviewHandle& source() const { return call_.message.source; }
  std::string_view command() const { return command_; }

  void reply(const nlohmann::json& value) { respond_with_json(std::move(call_.replier), value); }
  void reply_bytes(std::vector<std::uint8_t> bytes) {
    deliver_reply(std::move(call_.replier), ReplySuccess{std::move(bytes)});
  }
  // Answers with an error: an argument error, or a text (a JSON string).
  void fail(CommandError error) { deliver_reply(std::move(call_.replier), ReplyFailure{std::move(error)}); }

 private:
  std::string_view plugin_;
  std::string_view command_;
  CommandCall& call_;
};

// A plug-in's commands as data: name → handler.
template <class Handler>
struct CommandEntry {
  std::string_view name;
  Handler handler;
};

// The handler for `command`, or nullptr.
template <class Handler>
const Handler* find_command(std::span<const CommandEntry<Handler>> table, std::string_view command) {
  for (const auto& entry : table) {
    if (entry.name == command) return &entry.handler;
  }
  return nullptr;
}

}  // namespace vireo::plugins
