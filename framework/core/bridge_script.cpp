/*
 * Renders the bridge script by filling the template's placeholders with JSON-encoded values: the
 * OS name, the channel fetch command, the invoke key and the array of local origins.
 */
#include <nlohmann/json.hpp>

#include "core/access_test.hpp"
#include "core/page_scripts.hpp"
#include "vireo/app.hpp"

namespace vireo {
namespace {

// The search resumes past the inserted value, so a value that contains the placeholder is not
// replaced again and the loop ends.
void replace_all(std::string& text, std::string_view placeholder, std::string_view value) {
  for (std::size_t at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + value.size())) {
    text.replace(at, placeholder.size(), value);
  }
}

// A JSON string dump is a quoted, escaped string literal that scripts read as-is.
std::string js_string(std::string_view text) {
  return nlohmann::json(std::string(text)).dump();
}

// `origin` as a page's window.origin writes it: no port where it is the scheme's default.
std::string page_origin(const WebOrigin& origin) {
  std::string text = origin.scheme + "://" + origin.host;
  // A copy without a port gives the scheme's default, so "https" with port 443 is written without
  // a port and port 8443 as ":8443".
  const WebOrigin without_port{origin.scheme, origin.host, std::nullopt};
  if (origin.port && origin.port != without_port.effective_port()) text += ":" + std::to_string(*origin.port);
  return text;
}

}  // namespace

std::string local_origins_literal(const OriginRules& rules) {
  // The application's own origin always comes first, then the front-end's address when the
  // configuration gives one.
  nlohmann::json origins = nlohmann::json::array({kAppOrigin});
  if (rules.frontend_address) origins.push_back(page_origin(*rules.frontend_address));
  return origins.dump();
}

std::string render_bridge_script(std::string_view invoke_key, const OriginRules& rules) {
  std::string script(scripts::kBridgeTemplate);
  replace_all(script, "__VIREO_OS_NAME__", js_string(kOsName));
  replace_all(script, "__VIREO_CHANNEL_FETCH__", js_string(kChannelFetchCommand));
  replace_all(script, "__VIREO_LOCAL_ORIGINS__", local_origins_literal(rules));
  replace_all(script, "__VIREO_INVOKE_KEY__", js_string(invoke_key));
  return script;
}

}  // namespace vireo
