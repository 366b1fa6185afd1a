// The running application's shared record and its GTK/WebKit objects. Main thread only, except
// where a member says otherwise.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gobject_ptr.hpp"
#include "vireo/access_test.hpp"
#include "vireo/app.hpp"
#include "vireo/resource_table.hpp"

namespace vireo::gtk {

class WindowHost;
class IpcTransport;

struct Application_Record {
  ApplicationManifest manifest;
  std::vector<std::unique_ptr<Plugin>> plugins;  // built-in ones first, then the builder's
  std::unique_ptr<CommandRouter> router;
  std::string invoke_key;
  std::string bridge_script;
  SetupStep setup;
  std::vector<std::string> arguments;  // recorded, never interpreted
  // The resolved access table, moved out of the manifest, behind its own lock.
  std::unique_ptr<AccessTable> access;
  OriginRules origin_rules;
  // Native objects that pages hold by id: images, menus, menu items.
  ResourceTable resources;
};

}  // namespace vireo::gtk

namespace vireo {

struct Application::State final : public AppHandle {
  gtk::Application_Record record;
  gtk::GObjectPtr<WebKitWebContext> web_context;
  GMainLoop* loop = nullptr;  // owned; unref'd in the destructor
  std::unique_ptr<gtk::IpcTransport> ipc;
  std::list<std::unique_ptr<gtk::WindowHost>> windows;
  std::uint64_t next_webview_id = 1;
  int exit_code = 0;
  std::vector<guint> signal_sources;

  ~State() override;

  const ApplicationManifest& manifest() const override { return record.manifest; }
  CallScopes call_scopes(std::string_view plugin_or_app_key,
                         const std::optional<std::vector<CommandGrant>>& grants) const override;

  Plugin* find_plugin(std::string_view name) const;
  // Ends the event loop with `code`.
  void quit(int code);
  // Called by a window host once its GTK window has been destroyed.
  void window_destroyed(gtk::WindowHost* host);
};

// The backend's state behind the AppHandle that plug-ins receive. Main thread.
inline Application::State& state_of(AppHandle& app) { return static_cast<Application::State&>(app); }

}  // namespace vireo
