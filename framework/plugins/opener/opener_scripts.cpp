// The opener's page scripts, embedded at build time from framework/plugins/opener/*.js.
#include "vireo/plugins/opener.hpp"

namespace vireo::scripts {
extern const std::string_view kOpenerLinkOpener;
extern const std::string_view kOpenerPageApi;
}  // namespace vireo::scripts

namespace vireo::opener {

std::string_view link_opener_script() {
  return scripts::kOpenerLinkOpener;
}

std::string_view page_api_script() {
  return scripts::kOpenerPageApi;
}

}  // namespace vireo::opener
