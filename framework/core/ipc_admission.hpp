// Deciding what happens to a command call that arrives on the IPC scheme, from the request's
// method, address and headers alone: the body is read only after the call has been admitted (a
// refusal never needs one, and reading some bodies crashes WebKit: gtk/webkit_body_read.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/access_test.hpp"
#include "vireo/ipc.hpp"

namespace vireo {

// Request headers of the page bridge, beside kInvokeKeyHeader: the ids of the page-side callbacks,
// decimal unsigned 32-bit numbers.
inline constexpr char kSuccessCallbackHeader[] = "Vireo-Callback";
inline constexpr char kErrorCallbackHeader[] = "Vireo-Error";

// Limits past which a request is rejected as malformed. Command names are short identifiers; the
// body limit leaves room for binary payloads such as images; JSON nested deeper than the nesting
// limit would exhaust the stack of recursive JSON code.
inline constexpr std::size_t kMaxCommandBytes = 1024;
inline constexpr std::size_t kMaxArgumentBodyBytes = std::size_t{64} << 20;
inline constexpr std::size_t kMaxArgumentNesting = 128;

// What the transport knows about a request before reading its body.
struct IncomingRequest {
  std::string_view method;
  std::string_view path;  // the address's path, percent-encoded: "/" + the encoded command name
  const HeaderMap& headers;
  WebviewHandle source;  // never null
};

// Not answered: the transport ends the request with a plain load failure, which tells the page
// nothing about the key, and writes `diagnostic` as one line on standard error. The line names the key header
// and says that the key did not match, and never holds the expected or the received key.
struct CallDropped {
  std::string diagnostic;
};
// Malformed: answered at once with this HTTP status and message (a JSON string).
struct CallRejected {
  int status = 400;
  std::string message;
};
// Held to the access table and refused: "Command <key> not allowed by ACL".
struct CallRefused {
  std::string message;
};
// Passed every test; the transport may now read the body.
struct CallAdmitted {
  std::string command;  // percent-decoded, UTF-8
  std::optional<std::vector<CommandGrant>> grants;
  std::uint32_t success_callback = 0;
  std::uint32_t error_callback = 0;
  // Whether the caller is of the application's own origin. Only such a caller's body is read: a
  // remote caller is admitted only for the channel fetch command, which needs none.
  bool local_caller = false;
};
using Admission = std::variant<CallDropped, CallRejected, CallRefused, CallAdmitted>;

struct AdmissionContext {
  std::string_view invoke_key;
  const OriginRules& origin_rules;
  const AccessTable& access;
};

// In this order: the method (POST only), the invoke key, the command name (percent-decoding, UTF-8,
// length), the callback ids, the caller's origin (the Origin header; a repeated one counts as
// missing) and the access test. Pure apart from the access table's lock; safe from any thread.
Admission decide_admission(const IncomingRequest& request, const AdmissionContext& context);

// Writes a dropped call's line to standard error.
void report_dropped_call(const CallDropped& dropped);

// The percent-decoded command name of an IPC address path, or the rejection.
Result<std::string, CallRejected> decode_command_path(std::string_view path);

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view text);

// The arguments of an admitted call: raw bytes for "application/octet-stream", a JSON value for
// "application/json" or no content type. The transport reads at most kMaxArgumentBodyBytes + 1
// bytes and passes what it read.
Result<ArgumentBody, CallRejected> parse_argument_body(const HeaderMap& headers,
                                                       std::span<const std::uint8_t> body,
                                                       std::string_view command);

}  // namespace vireo
