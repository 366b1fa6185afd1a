/*
 * Registers the app scheme over the manifest's assets, then creates the IPC transport and
 * registers its scheme.
 */
#include "scheme_registry.hpp"

#include "webkit_app_scheme.hpp"
#include "webkit_ipc_scheme.hpp"

namespace vireo::gtk {

void register_schemes(Application::State& app) {
  register_app_scheme(app.web_context.get(), app.core.manifest().assets);
  app.ipc = std::make_unique<IpcTransport>(app);
  app.ipc->register_scheme(app.web_context.get());
}

}  // namespace vireo::gtk
