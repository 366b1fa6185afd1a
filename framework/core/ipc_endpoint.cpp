/*
 * Runs one IPC request end to end: decide_admission settles it from method, address and headers
 * alone. A dropped call goes back to the transport, and a rejected or refused call is finished at
 * once. An admitted call has its body read and parsed before make_command_call and
 * dispatch_command take over. The response sink is moved into the replier, so the handler's answer
 * is its only later use.
 */
#include "core/ipc_endpoint.hpp"

#include "core/ipc_response.hpp"

namespace vireo {

std::optional<CallDropped> handle_ipc_request(const IncomingRequest& request, const BodyReader& read_body,
                                              ResponseSink finish, const IpcEndpoint& endpoint) {
  // The Origin header is copied out of the headers here so that the replier below can capture its
  // own copy by value; echo only points into this frame's copy.
  const std::string* origin_header = find_header(request.headers, "Origin");
  const std::optional<std::string> origin = origin_header ? std::optional(*origin_header) : std::nullopt;
  const std::string* echo = origin ? &*origin : nullptr;

  Admission admission =
      decide_admission(request, {endpoint.invoke_key, endpoint.origin_rules, endpoint.access});
  if (auto* dropped = std::get_if<CallDropped>(&admission)) return std::move(*dropped);
  if (const auto* rejected = std::get_if<CallRejected>(&admission)) {
    finish(rejection_response(rejected->status, rejected->message, echo));
    return std::nullopt;
  }
  if (const auto* refused = std::get_if<CallRefused>(&admission)) {
    finish(rejection_response(kRefusedStatus, refused->message, echo));
    return std::nullopt;
  }
  auto& admitted = std::get<CallAdmitted>(admission);

  // Only now is the body read, and only a local caller's: every decision above was made without it,
  // and a remote caller (admitted for the channel fetch alone) gets an empty argument object.
  Result<ArgumentBody, CallRejected> body = ArgumentBody(nlohmann::json::object());
  if (admitted.local_caller) {
    // One byte past the limit is asked for, so that parse_argument_body can tell a body over
    // kMaxArgumentBodyBytes from one exactly at it.
    std::optional<std::vector<std::uint8_t>> bytes = read_body(kMaxArgumentBodyBytes + 1);
    if (!bytes) {
      finish(rejection_response(400, "the body of the IPC request could not be read", echo));
      return std::nullopt;
    }
    body = parse_argument_body(request.headers, *bytes, admitted.command);
    if (!body) {
      finish(rejection_response(body.error().status, body.error().message, echo));
      return std::nullopt;
    }
  }

  // The lambda captures origin by value and rebuilds the pointer inside, because echo points at
  // this frame's copy, which the handler's later answer must not rely on.
  CommandReplier replier([finish = std::move(finish), origin](CommandReply reply) {
    finish(reply_response(reply, origin ? &*origin : nullptr));
  });
  CommandCall call = make_command_call(std::move(admitted), request.source, request.headers,
                                       std::move(body).value(), std::move(replier));
  dispatch_command(std::move(call), endpoint.handlers, endpoint.host);
  return std::nullopt;
}

}  // namespace vireo
