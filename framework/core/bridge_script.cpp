#include <nlohmann/json.hpp>

#include "core/page_scripts.hpp"
#include "vireo/app.hpp"

namespace vireo {
namespace {

// Turns a native answer into {ok, value}: JSON answers are parsed, binary ones arrive as ArrayBuffers.
constexpr std::string_view kProcessMessage = R"js(async function (response) {
  const type = response.headers.get('Content-Type') || '';
  const value = type.startsWith('application/octet-stream')
    ? await response.arrayBuffer()
    : JSON.parse(await response.text());
  return { ok: response.ok, value };
})js";

void replace_all(std::string& text, std::string_view placeholder, std::string_view value) {
  for (std::size_t at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + value.size())) {
    text.replace(at, placeholder.size(), value);
  }
}

std::string js_string(std::string_view text) {
  return nlohmann::json(std::string(text)).dump();
}

}  // namespace

std::string render_bridge_script(std::string_view invoke_key) {
  std::string script(scripts::kBridgeTemplate);
  replace_all(script, "__VIREO_PROCESS_MESSAGE__", kProcessMessage);
  replace_all(script, "__VIREO_OS_NAME__", js_string(kOsName));
  replace_all(script, "__VIREO_CHANNEL_FETCH__", js_string(kChannelFetchCommand));
  replace_all(script, "__VIREO_APP_ORIGIN__", js_string(kAppOrigin));
  replace_all(script, "__VIREO_INVOKE_KEY__", js_string(invoke_key));
  return script;
}

}  // namespace vireo
