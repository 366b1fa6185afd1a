/*
 * Builds the reply side of IPC commands. Every copy of a CommandReplier shares one slot holding
 * the answer routine, and the respond helpers turn text, JSON or an error message into a reply
 * sent through it. Header lookup ignores ASCII case.
 */
#include "vireo/ipc.hpp"

#include <utility>

namespace vireo {
namespace {

char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

}  // namespace

CommandReplier::CommandReplier(AnswerRoutine routine) : slot_(std::make_shared<Slot>()) {
  slot_->routine = std::move(routine);
}

// The routine is taken out under the lock and called after the lock is released. Across all copies
// of a replier it therefore runs at most once, and later answers do nothing. A routine that calls
// answer or pending again does not wait on a mutex that is still held.
void CommandReplier::answer(CommandReply reply) const {
  if (!slot_) return;
  std::optional<AnswerRoutine> routine;
  {
    std::lock_guard lock(slot_->mutex);
    routine = std::exchange(slot_->routine, std::nullopt);
  }
  if (routine && *routine) (*routine)(std::move(reply));
}

bool CommandReplier::pending() const {
  if (!slot_) return false;
  std::lock_guard lock(slot_->mutex);
  return slot_->routine.has_value();
}

// Returns the first header whose name matches, so a repeated header yields its first value.
const std::string* find_header(const HeaderMap& headers, std::string_view name) {
  for (const auto& [header_name, value] : headers) {
    if (equal_ignoring_ascii_case(header_name, name)) return &value;
  }
  return nullptr;
}

std::string json_string_text(std::string_view text) {
  // Bytes that are not UTF-8 become U+FFFD rather than failing the answer.
  return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void deliver_reply(CommandReplier replier, CommandReply reply) {
  replier.answer(std::move(reply));
}

void respond_with_result(CommandReplier replier, std::string_view text) {
  deliver_reply(std::move(replier), ReplySuccess{JsonText{json_string_text(text)}});
}

void respond_with_json(CommandReplier replier, const nlohmann::json& value) {
  deliver_reply(std::move(replier),
                ReplySuccess{JsonText{value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)}});
}

void respond_with_error(CommandReplier replier, std::string_view message) {
  deliver_reply(std::move(replier), ReplyFailure{CommandError(std::string(message))});
}

void discard_command_call(CommandCall call) {
  // Every part is released when `call` goes out of scope; the replier's other copies keep the
  // answer routine.
  static_cast<void>(call);
}

}  // namespace vireo
