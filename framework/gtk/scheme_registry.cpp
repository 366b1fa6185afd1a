#include "scheme_registry.hpp"

namespace vireo::gtk {

void register_schemes(Application::State& app) {
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(app.web_context.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, "vireo");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "vireo");
}

}  // namespace vireo::gtk
