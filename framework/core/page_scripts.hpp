// The framework's page scripts, compiled into the program.
#pragma once

#include <string>
#include <string_view>

namespace vireo {

namespace scripts {
// The command bridge with its placeholders (see render_bridge_script).
extern const std::string_view kBridgeTemplate;
// Alt+Left and Alt+Right through the session history, when the page lets the key pass.
extern const std::string_view kHistoryKeys;
}  // namespace scripts

// The OS name that pages see through the bridge.
inline constexpr char kOsName[] = "linux";

// Renders the command bridge once per run: the message-processing function, the OS name, the channel
// fetch command, the application's own origin and the invoke key go in as script expressions (JSON
// string literals).
std::string render_bridge_script(std::string_view invoke_key);

}  // namespace vireo
