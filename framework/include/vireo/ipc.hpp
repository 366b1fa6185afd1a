// Command calls from pages to native code, and their single answer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "vireo/access.hpp"
#include "vireo/result.hpp"

namespace vireo {

// Who a web view is. Shared by every call it sends; the backend finds the live view by `id`.
struct WebviewIdentity {
  std::uint64_t id = 0;
  std::string label;
  std::string window_label;
};
using WebviewHandle = std::shared_ptr<const WebviewIdentity>;

// Request headers in the order received.
using HeaderMap = std::vector<std::pair<std::string, std::string>>;
// The first header of that name, compared without regard to ASCII case; nothing when absent.
const std::string* find_header(const HeaderMap& headers, std::string_view name);

// An argument object parsed from JSON, or the raw bytes of a binary payload.
using ArgumentBody = std::variant<nlohmann::json, std::vector<std::uint8_t>>;

struct JsonText {
  std::string text;
  friend bool operator==(const JsonText&, const JsonText&) = default;
};
using ReplyBody = std::variant<JsonText, std::vector<std::uint8_t>>;
using CommandError = nlohmann::json;

struct ReplySuccess {
  ReplyBody body;
};
struct ReplyFailure {
  CommandError error;
};
using CommandReply = std::variant<ReplySuccess, ReplyFailure>;

// What the transport does with a call's reply. May run on any thread.
using AnswerRoutine = std::function<void(CommandReply reply)>;

// The one way a call is answered: its answer routine, run at most once. Copies share it (the
// dispatcher keeps one, so that a call a handler drops is still answered); the first answer through
// any copy is the call's answer, the others go nowhere. Safe from any thread.
class CommandReplier {
 public:
  CommandReplier() = default;
  explicit CommandReplier(AnswerRoutine routine);

  // Runs the routine with `reply` unless a copy has answered already. The routine is taken out under
  // the lock and run outside it, so a routine that answers again cannot deadlock.
  void answer(CommandReply reply) const;
  // True until a copy has answered.
  bool pending() const;

 private:
  struct Slot {
    std::mutex mutex;
    std::optional<AnswerRoutine> routine;
  };
  std::shared_ptr<Slot> slot_;
};

struct CommandMessage {
  WebviewHandle source;
  HeaderMap headers;
  std::string command;
  ArgumentBody body;
};

struct CommandCall {
  CommandMessage message;
  CommandReplier replier;
  std::optional<std::vector<CommandGrant>> grants;
};

// `text` as a JSON string (RFC 8259 quoting and escaping); bytes that are not UTF-8 become U+FFFD.
std::string json_string_text(std::string_view text);

// Answers the call with `reply` (see CommandReplier::answer); consumes the replier.
void deliver_reply(CommandReplier replier, CommandReply reply);
// Sends `text` as a JSON string success.
void respond_with_result(CommandReplier replier, std::string_view text);
// Sends `value` as a JSON success.
void respond_with_json(CommandReplier replier, const nlohmann::json& value);
// Sends a failure whose error is the JSON string `message`.
void respond_with_error(CommandReplier replier, std::string_view message);
// Releases a call without answering it; the replier's other copies can still answer.
void discard_command_call(CommandCall call);

// What a command handler asks the argument reader for.
struct ArgumentRequest {
  std::string_view command;
  std::string_view key;
  const CommandMessage& message;
  const std::optional<std::vector<CommandGrant>>& grants;
  std::optional<std::string_view> plugin;
};

// The JSON value under the key, or the wrapped argument error as a JSON string:
// "invalid args `<key>` for command `<command>`: <inner text>". A bytes payload, a body that is not
// an object and an object without the member each have their inner text. The value is borrowed
// from the message body. (core/command_arguments.hpp reads other types the same way.)
Result<const nlohmann::json*, CommandError> find_argument_value(const ArgumentRequest& request);
// The argument's text, borrowed from the message body, or the wrapped argument error.
Result<std::string_view, CommandError> read_string_argument(const ArgumentRequest& request);

// The application's own command handler. Called on the main thread, one call at a time.
class CommandRouter {
 public:
  virtual ~CommandRouter() = default;
  // true: the router has answered the call or taken the duty to; false: it has released the call
  // unanswered, and the framework answers "Command <name> not found".
  virtual bool route(CommandCall call) = 0;
};

}  // namespace vireo
