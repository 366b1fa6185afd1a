// The opener's page scripts, embedded at build time from framework/plugins/opener/*.js.
#include "vireo/plugins/opener.hpp"

#include "core/access_test.hpp"
#include "core/page_scripts.hpp"

namespace vireo::scripts {
extern const std::string_view kOpenerLinkOpener;
extern const std::string_view kOpenerPageApi;
}  // namespace vireo::scripts

namespace vireo::opener {

// Copies the embedded script and substitutes the first occurrence of the placeholder. The embedded
// text must contain that placeholder, because find's npos passed to replace throws
// std::out_of_range.
std::string link_opener_script(const AppConfiguration& configuration) {
  constexpr std::string_view kPlaceholder = "__VIREO_LOCAL_ORIGINS__";
  std::string script(scripts::kOpenerLinkOpener);
  script.replace(script.find(kPlaceholder), kPlaceholder.size(),
                 local_origins_literal(OriginRules::for_configuration(configuration)));
  return script;
}

// Returns the embedded text unchanged, with no substitution.
std::string_view page_api_script() {
  return scripts::kOpenerPageApi;
}

}  // namespace vireo::opener
