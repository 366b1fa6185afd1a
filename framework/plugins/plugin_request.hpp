// One call of a built-in plug-in's command as its handler sees it, the handler's answer, and the
// plug-ins whose commands are a table of {name, handler}. Main thread only.
//
// A handler reads its arguments with the router's argument reader, so that argument errors read
// "invalid args `<key>` for command `<command>`: ...", and returns its answer: a JSON value, raw
// bytes (bytes_answer), or a failure.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/command_arguments.hpp"
#include "core/plugin_host.hpp"

namespace vireo::plugins {

// An admitted call of `plugin`'s `command`.
struct PluginRequest {
  std::string_view plugin;
  std::string_view command;
  CommandCall& call;
  PluginHost& host;

  ArgumentRequest argument(std::string_view key) const {
    return ArgumentRequest{command, key, call.message, call.grants, plugin};
  }
  // The argument under `key` as a T, or the argument error.
  template <class T>
  Result<T, CommandError> read(std::string_view key) const {
    return read_argument<T>(argument(key));
  }
  // The body when the page sent raw bytes instead of an argument object.
  const std::vector<std::uint8_t>* bytes_payload() const {
    return std::get_if<std::vector<std::uint8_t>>(&call.message.body);
  }
  // The web view that made the call.
  const WebviewIdentity& source() const { return *call.message.source; }
};

// A command's failure: the error the page receives.
struct PluginFailure {
  CommandError error;
};
inline PluginFailure failure(CommandError error) {
  return PluginFailure{std::move(error)};
}
using PluginAnswer = Result<nlohmann::json, PluginFailure>;

// An answer of raw bytes, which the page receives as an ArrayBuffer.
inline nlohmann::json bytes_answer(std::vector<std::uint8_t> bytes) {
  return nlohmann::json::binary(std::move(bytes));
}

// Sends the answer: the JSON value (raw bytes for a bytes_answer), or the error.
void deliver_answer(CommandReplier replier, PluginAnswer answer);

// A command as data. `Handler` is a free function `PluginAnswer (const PluginRequest&)`, or a member
// function of the same shape for a plug-in that keeps state.
template <class Handler>
struct CommandEntry {
  std::string_view name;
  Handler handler;
};

// Runs the handler that `table` holds for the request's command (on `owner` when the handlers are
// member functions) and sends its answer. False, with the call untouched, when the table has none.
template <class Table, class... Owner>
bool answer_from_table(const Table& table, const PluginRequest& request, Owner&... owner) {
  for (const auto& entry : table) {
    if (entry.name != request.command) continue;
    deliver_answer(std::move(request.call.replier), std::invoke(entry.handler, owner..., request));
    return true;
  }
  return false;
}

using PluginHandler = PluginAnswer (*)(const PluginRequest&);

// A plug-in without settings or state of its own: its name and its table of commands, both of which
// outlive it (constants).
class TablePlugin final : public Plugin {
 public:
  TablePlugin(std::string_view name, std::span<const CommandEntry<PluginHandler>> commands)
      : name_(name), commands_(commands) {}

  std::string_view name() const override { return name_; }
  Status initialize(PluginHost&, const nlohmann::json&) override { return ok_status(); }
  bool handle(std::string_view command, CommandCall& call, PluginHost& host) override {
    return answer_from_table(commands_, PluginRequest{name_, command, call, host});
  }

 private:
  std::string_view name_;
  std::span<const CommandEntry<PluginHandler>> commands_;
};

}  // namespace vireo::plugins
