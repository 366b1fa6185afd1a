/*
 * Decides whether an IPC request from a page is let through, and turns its body into command
 * arguments. decide_admission checks things in a fixed order, and the first failure picks the
 * outcome: the POST method, the invoke key, the percent-encoded command name in the path, both
 * callback id headers, then the caller's origin and the access rules. A missing or wrong key gives
 * CallDropped, which holds only a diagnostic for report_dropped_call. Other failures give a
 * CallRejected with an HTTP status, or a CallRefused from the access rules. parse_argument_body
 * uses the command name only in its messages.
 */
#include "core/ipc_admission.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "vireo/app.hpp"

namespace vireo {
namespace {

// Compares every byte whatever the first difference, so the time taken says nothing about how
// much of a guessed key was right. An empty expected key matches nothing.
bool same_key(std::string_view expected, std::string_view received) {
  if (expected.empty() || expected.size() != received.size()) return false;
  unsigned difference = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    difference |= static_cast<unsigned>(static_cast<unsigned char>(expected[i]) ^
                                        static_cast<unsigned char>(received[i]));
  }
  return difference == 0;
}

// Gives the value of one hex digit of either case, or -1, which decode_command_path takes as a
// malformed escape.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// At most ten digits reach from_chars, which reports a value above 4294967295, such as 9999999999,
// as out of range. A sign, a space, an empty value or a missing header (null) fails earlier.
std::optional<std::uint32_t> parse_callback_id(const std::string* text) {
  if (text == nullptr || text->empty() || text->size() > 10) return std::nullopt;
  if (!std::all_of(text->begin(), text->end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::uint32_t id = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), id);
  if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
  return id;
}

CallRejected bad_callback_header(std::string_view name) {
  return {400, "the " + std::string(name) + " header must hold a callback id (an unsigned 32-bit number)"};
}

// The only Origin header, or nothing when there is none or more than one.
const std::string* single_origin(const HeaderMap& headers) {
  const std::string* found = nullptr;
  constexpr std::string_view kOrigin = "origin";
  for (const auto& [name, value] : headers) {
    // The header name is lowercased and compared with "origin", so "Origin" and "ORIGIN" both
    // count. The four-iterator std::equal also requires the lengths to be equal.
    const bool is_origin = std::equal(
        name.begin(), name.end(), kOrigin.begin(), kOrigin.end(),
        [](char a, char b) { return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b; });
    if (!is_origin) continue;
    // A second Origin header gives the same null result as none.
    if (found != nullptr) return nullptr;
    found = &value;
  }
  return found;
}

// Gives the media type without its parameters, trimmed and lowercased: "Application/JSON;
// charset=utf-8" gives "application/json". With no Content-Type header the result is empty.
std::string media_type(const HeaderMap& headers) {
  const std::string* content_type = find_header(headers, "Content-Type");
  if (content_type == nullptr) return {};
  std::string_view type(*content_type);
  type = type.substr(0, type.find(';'));
  while (!type.empty() && (type.front() == ' ' || type.front() == '\t')) type.remove_prefix(1);
  while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.remove_suffix(1);
  std::string lowered(type);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
  return lowered;
}

// Whether arrays and objects nest at most `limit` deep. Counts brackets outside strings, the same
// way the JSON reader will meet them, so a valid body is measured exactly and an invalid one is
// rejected by the reader before it gets deeper than measured here.
bool nesting_within(std::span<const std::uint8_t> bytes, std::size_t limit) {
  std::size_t depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (const std::uint8_t byte : bytes) {
    if (in_string) {
      // A backslash escapes exactly the next byte, so \" does not end the string.
      if (escaped) {
        escaped = false;
      } else if (byte == '\\') {
        escaped = true;
      } else if (byte == '"') {
        in_string = false;
      }
    } else if (byte == '"') {
      in_string = true;
    } else if (byte == '[' || byte == '{') {
      // Only an opening bracket can push past the limit. A stray closer at depth 0 leaves the
      // depth at 0 and is left for the JSON reader.
      if (++depth > limit) return false;
    } else if ((byte == ']' || byte == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

CallRejected invalid_json(std::string_view command, std::string_view why) {
  std::string message = "invalid JSON arguments for command `";
  message.append(command).append("`: ").append(why);
  return {400, std::move(message)};
}

}  // namespace

// Accepts only well-formed UTF-8. It refuses a lead byte that is a continuation byte, C0, C1 or F5
// to FF, overlong three- and four-byte forms, surrogates, values above 10FFFF, and a sequence cut
// off by the end of the text. For example, ED A0 80 decodes to D800 and fails.
bool is_valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t value = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      value = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      value = lead & 0x07u;
    } else {
      return false;
    }
    if (text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0u) != 0x80u) return false;
      value = (value << 6) | (next & 0x3Fu);
    }
    if ((length == 3 && value < 0x800) || (length == 4 && value < 0x10000) || value > 0x10FFFF ||
        (value >= 0xD800 && value <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

// Strips one leading slash, then undoes the percent escapes: "/do%20it" gives "do it". A decoded
// byte takes at most three characters of the path, so a path longer than three times the limit is
// refused before decoding. The decoded length is checked again. A "%" without two hex digits after
// it, such as a trailing "%4", gives 400.
Result<std::string, CallRejected> decode_command_path(std::string_view path) {
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  if (path.size() > 3 * kMaxCommandBytes) {
    return CallRejected{414,
                        "the command name is longer than " + std::to_string(kMaxCommandBytes) + " bytes"};
  }
  std::string command;
  command.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] != '%') {
      command.push_back(path[i]);
      continue;
    }
    const int high = i + 2 < path.size() ? hex_value(path[i + 1]) : -1;
    const int low = i + 2 < path.size() ? hex_value(path[i + 2]) : -1;
    if (high < 0 || low < 0) {
      return CallRejected{400, "the command name in the IPC address is not validly percent-encoded"};
    }
    // An escape can yield any byte, NUL included; here only the UTF-8 check below looks at the
    // result.
    command.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  if (command.empty()) return CallRejected{400, "the IPC address names no command"};
  if (command.size() > kMaxCommandBytes) {
    return CallRejected{414,
                        "the command name is longer than " + std::to_string(kMaxCommandBytes) + " bytes"};
  }
  if (!is_valid_utf8(command)) return CallRejected{400, "the command name is not valid UTF-8"};
  return command;
}

Admission decide_admission(const IncomingRequest& request, const AdmissionContext& context) {
  if (request.method != "POST") return CallRejected{405, "IPC requests must use the POST method"};

  // The key is checked before the path or the other headers are read. A request that fails the
  // check gets no HTTP rejection; it is dropped with only a diagnostic.
  const std::string* key = find_header(request.headers, kInvokeKeyHeader);
  if (key == nullptr) {
    return CallDropped{std::string(kInvokeKeyHeader) +
                       " was missing from an IPC request, so its key did not match this run's key; the call "
                       "was dropped"};
  }
  if (!same_key(context.invoke_key, *key)) {
    return CallDropped{std::string(kInvokeKeyHeader) +
                       " of an IPC request did not match this run's key; the call was dropped"};
  }

  auto command = decode_command_path(request.path);
  if (!command) return std::move(command).error();

  // Both callback headers are required. A missing or malformed one gives 400 and names that
  // header.
  const auto success_callback = parse_callback_id(find_header(request.headers, kSuccessCallbackHeader));
  if (!success_callback) return bad_callback_header(kSuccessCallbackHeader);
  const auto error_callback = parse_callback_id(find_header(request.headers, kErrorCallbackHeader));
  if (!error_callback) return bad_callback_header(kErrorCallbackHeader);

  const CallerOrigin origin = classify_origin(single_origin(request.headers), context.origin_rules);
  const Caller caller{request.source->window_label, request.source->label, origin};
  AccessDecision decision = context.access.check(*command, caller);
  // A refusal becomes CallRefused with the rule's message. Otherwise std::get takes the decision
  // as AccessAdmitted, and its grants move into the admitted call along with the command and both
  // callback ids.
  if (auto* refused = std::get_if<AccessRefused>(&decision)) return CallRefused{std::move(refused->message)};
  return CallAdmitted{std::move(command).value(), std::move(std::get<AccessAdmitted>(decision).grants),
                      *success_callback, *error_callback, origin.local};
}

// Writes the diagnostic as one line and flushes standard error at once.
void report_dropped_call(const CallDropped& dropped) {
  const std::string line = dropped.diagnostic + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

Result<ArgumentBody, CallRejected> parse_argument_body(const HeaderMap& headers,
                                                       std::span<const std::uint8_t> body,
                                                       std::string_view command) {
  // The size limit is checked before the media type. The message gives the limit in whole MiB,
  // shifted right by 20.
  if (body.size() > kMaxArgumentBodyBytes) {
    return CallRejected{413, "the arguments of command `" + std::string(command) + "` are larger than " +
                                 std::to_string(kMaxArgumentBodyBytes >> 20) + " MiB"};
  }
  const std::string type = media_type(headers);
  // An octet-stream body is copied as raw bytes with no emptiness or nesting check. A missing
  // Content-Type is read as JSON.
  if (type == "application/octet-stream")
    return ArgumentBody(std::vector<std::uint8_t>(body.begin(), body.end()));
  if (!type.empty() && type != "application/json") {
    return CallRejected{415,
                        "command arguments must be sent as application/json or application/octet-stream"};
  }
  if (body.empty()) return invalid_json(command, "the body is empty");
  if (!nesting_within(body, kMaxArgumentNesting)) {
    return invalid_json(
        command, "arrays and objects nest deeper than " + std::to_string(kMaxArgumentNesting) + " levels");
  }
  // A parse error reports the byte offset nlohmann gives. Any other JSON exception from parsing is
  // reported as a number out of range.
  try {
    return ArgumentBody(nlohmann::json::parse(body.begin(), body.end()));
  } catch (const nlohmann::json::parse_error& error) {
    return invalid_json(command, "syntax error at byte " + std::to_string(error.byte));
  } catch (const nlohmann::json::exception&) {
    return invalid_json(command, "a number is out of range");
  }
}

}  // namespace vireo
