/*
 * Builds the scheme answers for replies and rejections. Each sets the status, Content-Type,
 * Cache-Control: no-store and, when add_common_headers finds the Origin fit to echo,
 * Access-Control-Allow-Origin, then the body bytes.
 */
#include "core/ipc_response.hpp"

#include <algorithm>

namespace vireo {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) {
  return {text.begin(), text.end()};
}

// Echoes an Origin only when it could not split the header: no control characters.
void add_common_headers(SchemeResponse& response, std::string_view content_type, const std::string* origin) {
  response.headers.emplace_back("Content-Type", content_type);
  response.headers.emplace_back("Cache-Control", "no-store");
  // An absent or empty Origin, or one holding a byte below 0x20 or DEL, is not echoed; the answer
  // still goes out, only without the header.
  const bool echo = origin != nullptr && !origin->empty() &&
                    std::none_of(origin->begin(), origin->end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
  if (echo) response.headers.emplace_back("Access-Control-Allow-Origin", *origin);
}

std::string error_text(const CommandError& error) {
  // A compact dump (indent -1); invalid UTF-8 in the error's strings is replaced instead of
  // throwing.
  return error.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

SchemeResponse reply_response(const CommandReply& reply, const std::string* request_origin) {
  SchemeResponse response;
  if (const auto* success = std::get_if<ReplySuccess>(&reply)) {
    response.status = 200;
    if (const auto* json = std::get_if<JsonText>(&success->body)) {
      add_common_headers(response, "application/json", request_origin);
      response.body = bytes_of(json->text);
    } else {
      add_common_headers(response, "application/octet-stream", request_origin);
      // A body that is not JsonText is taken as raw bytes and sent unchanged.
      response.body = std::get<std::vector<std::uint8_t>>(success->body);
    }
    return response;
  }
  // Every command failure shares this one status, whatever the error holds.
  response.status = kCommandFailureStatus;
  add_common_headers(response, "application/json", request_origin);
  response.body = bytes_of(error_text(std::get<ReplyFailure>(reply).error));
  return response;
}

SchemeResponse rejection_response(int status, std::string_view message, const std::string* request_origin) {
  SchemeResponse response;
  response.status = status;
  add_common_headers(response, "application/json", request_origin);
  response.body = bytes_of(json_string_text(message));
  return response;
}

}  // namespace vireo
