// The IPC scheme's answers as plain data: the transport copies them into the scheme response.
#pragma once

#include <string>
#include <string_view>

#include "core/scheme_response.hpp"
#include "vireo/ipc.hpp"

namespace vireo {

// Statuses of the answers: a success is 200 and a command's failure 400; rejections carry their own
// (403 for a refusal by the access table, 405, 413, 414, 415 or 400 for malformed requests). The
// page bridge resolves on a 2xx status and rejects otherwise.
inline constexpr int kCommandFailureStatus = 400;
inline constexpr int kRefusedStatus = 403;

// A reply: JSON text as "application/json", bytes as "application/octet-stream", a failure as its
// JSON error. Every answer echoes the request's Origin in "Access-Control-Allow-Origin" so that
// pages of every origin can read their answers, refusals included: CORS protects nothing on this
// scheme, the native side has decided everything already.
SchemeResponse reply_response(const CommandReply& reply, const std::string* request_origin);

// A rejection or refusal with `message` as its JSON string.
SchemeResponse rejection_response(int status, std::string_view message, const std::string* request_origin);

}  // namespace vireo
