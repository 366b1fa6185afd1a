// Handing an admitted command call to its plug-in or to the application's router, so that every
// call gets exactly one answer.
#pragma once

#include <string>
#include <string_view>

#include "core/ipc_admission.hpp"
#include "vireo/app.hpp"
#include "vireo/ipc.hpp"

namespace vireo {

// Who answers the commands that are not plug-ins' (those go to the plug-in the host finds by name):
// the application's router, if it has one.
struct CommandHandlers {
  CommandRouter* router = nullptr;
};

// The call of an admitted request, once its body has been read, answered through `replier`.
CommandCall make_command_call(CallAdmitted admitted, WebviewHandle source, HeaderMap headers,
                              ArgumentBody body, CommandReplier replier);

// "plugin <name> not found"
std::string plugin_not_found_text(std::string_view plugin);
// "plugin <name> has no command <command>"
std::string plugin_command_not_found_text(std::string_view plugin, std::string_view command);
// "Command <name> not found"
std::string command_not_found_text(std::string_view command);

// Plug-in commands ("plugin:<name>|<command>") go to the plug-in that `host` has registered under
// the name, every other command to the router. A missing plug-in, a plug-in without the command and
// a router that declines are answered with the texts above; a handler that throws gets its call
// answered with an error unless it has answered already. Main thread, like the handlers it calls.
void dispatch_command(CommandCall call, const CommandHandlers& handlers, PluginHost& host);

}  // namespace vireo
