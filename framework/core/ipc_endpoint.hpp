// The whole native side of one IPC request, from its method, address and headers to its single
// answer: admission, the body, the call, dispatch and the scheme response. The backend's transport
// only moves bytes in and out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "core/access_test.hpp"
#include "core/command_dispatch.hpp"
#include "core/ipc_admission.hpp"
#include "core/scheme_response.hpp"
#include "vireo/app.hpp"

namespace vireo {

// What the endpoint needs from the running application; everything is borrowed.
struct IpcEndpoint {
  std::string_view invoke_key;
  const OriginRules& origin_rules;
  const AccessTable& access;
  CommandHandlers handlers;
  PluginHost& host;
};

// Reads the request body, at most `limit` bytes; nothing when it cannot be read. Called at most
// once, and only for an admitted call.
using BodyReader = std::function<std::optional<std::vector<std::uint8_t>>(std::size_t limit)>;
// Finishes the request with this answer. Called at most once, and never for a dropped call; a
// handler that answers later may call it from another thread.
using ResponseSink = std::function<void(SchemeResponse)>;

// Handles one request on the IPC scheme: a malformed or refused call is finished at once; an
// admitted call's body is read, parsed and dispatched, and `finish` runs when its handler answers;
// a dropped call leaves `finish` uncalled and is returned, for the transport to report (with
// report_dropped_call) and to end without an answer (a plain load failure). Main thread (the handlers run on
// it).
std::optional<CallDropped> handle_ipc_request(const IncomingRequest& request, const BodyReader& read_body,
                                              ResponseSink finish, const IpcEndpoint& endpoint);

}  // namespace vireo
