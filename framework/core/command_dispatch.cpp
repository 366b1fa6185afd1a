/*
 * Routes each admitted command call to a plug-in or to the application's router, and makes sure a
 * call that nothing handles still gets an error answer. make_command_call builds the call from the
 * admission result, the webview, the headers, the body and the replier. dispatch_command then
 * parses the command name and sends plug-in commands to the plug-in that the host finds by name.
 * It sends every other command to the router. When nothing handles the call or a handler throws,
 * it answers through a copy of the replier taken before the call is handed on.
 */
#include "core/command_dispatch.hpp"

#include <exception>

#include "core/access_test.hpp"
#include "core/plugin_host.hpp"

namespace vireo {
namespace {

// Gives "command <name> failed: <what>" for a handler that throws a std::exception.
std::string handler_failed_text(std::string_view command, const char* what) {
  std::string text = "command ";
  text.append(command).append(" failed: ").append(what);
  return text;
}

}  // namespace

CommandCall make_command_call(CallAdmitted admitted, WebviewHandle source, HeaderMap headers,
                              ArgumentBody body, CommandReplier replier) {
  CommandMessage message{std::move(source), std::move(headers), std::move(admitted.command), std::move(body)};
  return CommandCall{std::move(message), std::move(replier), std::move(admitted.grants)};
}

std::string plugin_not_found_text(std::string_view plugin) {
  std::string text = "plugin ";
  text.append(plugin).append(" not found");
  return text;
}

std::string plugin_command_not_found_text(std::string_view plugin, std::string_view command) {
  std::string text = "plugin ";
  text.append(plugin).append(" has no command ").append(command);
  return text;
}

std::string command_not_found_text(std::string_view command) {
  std::string text = "Command ";
  text.append(command).append(" not found");
  return text;
}

void dispatch_command(CommandCall call, const CommandHandlers& handlers, PluginHost& host) {
  // A copy of the replier: whatever a handler does with the call, the dispatcher can still answer it,
  // and only the first answer goes out.
  CommandReplier fallback = call.replier;
  // The name is copied because the router receives the call by move, so call.message can no longer
  // be read after route.
  const std::string command = call.message.command;
  const CommandTarget target = parse_command_target(call.message.command);
  try {
    if (const auto* plugin_command = std::get_if<PluginCommand>(&target)) {
      Plugin* plugin = host.find_plugin(plugin_command->plugin);
      if (plugin == nullptr) {
        respond_with_error(std::move(fallback), plugin_not_found_text(plugin_command->plugin));
      } else if (!plugin->handle(plugin_command->command, call, host)) {
        respond_with_error(std::move(fallback),
                           plugin_command_not_found_text(plugin_command->plugin, plugin_command->command));
      }
      return;
    }
    // route is called only when a router is set. A false result, like a missing router, is
    // answered with "Command <name> not found".
    const bool handled = handlers.router != nullptr && handlers.router->route(std::move(call));
    if (!handled) {
      std::string text = command_not_found_text(command);
      respond_with_error(std::move(fallback), text);
    }
  } catch (const std::exception& error) {
    std::string text = handler_failed_text(command, error.what());
    respond_with_error(std::move(fallback), text);
  }
}

}  // namespace vireo
