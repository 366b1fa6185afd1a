// The framework's page scripts, compiled into the program.
#pragma once

#include <string>
#include <string_view>

namespace vireo {

struct OriginRules;

namespace scripts {
// The command bridge with its placeholders (see render_bridge_script).
extern const std::string_view kBridgeTemplate;
// Alt+Left and Alt+Right through the session history, when the page lets the key pass.
extern const std::string_view kHistoryKeys;
}  // namespace scripts

// The OS name that pages see through the bridge.
inline constexpr char kOsName[] = "linux";

// The origins whose pages are the application's own under `rules` (those whose calls native code
// takes as local), as a page's window.origin reads them: "vireo://localhost", then the front-end's
// address when there is one. A JSON array literal: what a page script's __VIREO_LOCAL_ORIGINS__
// becomes.
std::string local_origins_literal(const OriginRules& rules);

// Renders the command bridge once per run: the message-processing function, the OS name, the channel
// fetch command, the application's own origins (local_origins_literal) and the invoke key go in as
// script expressions (JSON literals).
std::string render_bridge_script(std::string_view invoke_key, const OriginRules& rules);

}  // namespace vireo
