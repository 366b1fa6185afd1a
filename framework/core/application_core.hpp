// The running application, whatever its platform: the record built from the manifest and the
// builder, the plug-ins in their start order, and what the backend reports of windows and pages,
// passed on to the plug-ins. It is the PluginHost that plug-ins, the set-up step and the asset source
// see; the backend (core/application_backend.hpp) carries out what needs the platform. Main thread
// only, except where a member says otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/builder_parts.hpp"
#include "core/access_test.hpp"
#include "core/application_backend.hpp"
#include "core/plugin_host.hpp"
#include "core/resource_table.hpp"
#include "vireo/app.hpp"

namespace vireo {

struct ApplicationRecord {
  ApplicationManifest manifest;                  // its resolved access has moved to `access`
  std::vector<std::unique_ptr<Plugin>> plugins;  // started ones: built-in ones first, then the builder's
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

class ApplicationCore final : public PluginHost {
 public:
  // The record from `manifest` and the builder's `parts`: the access table and origin rules, the
  // bridge script rendered with the run's key. The plug-ins wait for start_plugins. `backend` outlives
  // the core.
  ApplicationCore(ApplicationBackend& backend, ApplicationManifest manifest, Builder::Parts parts,
                  std::vector<std::string> arguments);
  ApplicationCore(const ApplicationCore&) = delete;
  ApplicationCore& operator=(const ApplicationCore&) = delete;
  // Drops the work put off with run_later that has not run, then destroys the plug-ins.
  ~ApplicationCore() override;

  // Initialises the built-in plug-ins in their order, then the builder's in theirs, each with its
  // settings from the configuration's plugin settings (the built-in ones with none: JSON null). The
  // first error stops it and is returned; the failed plug-in and those after it are destroyed. Once.
  Status start_plugins();

  // Runs once the event loop has started: opens the configured windows that are to be made at
  // start-up, prepares the asset source, runs the set-up step (a failed one is a fatal stop), and
  // ends the loop with 0 when no window is open.
  void start();

  const ApplicationRecord& record() const { return record_; }
  // The next web view's id: 1, 2, ... in the order they are made, never reused.
  std::uint64_t take_webview_id() { return next_webview_id_++; }
  // The code the event loop ended with: the last quit's, else 0.
  int exit_code() const { return exit_code_; }

  // The backend reports, in this order for a window: its web view exists, before it loads anything;
  // the page in web view `webview_id` has gone (another document replaced it, or the view is being
  // destroyed); the window has been destroyed and is no longer among the backend's windows.
  void webview_created(Webview& view);
  void page_ended(std::uint64_t webview_id);
  void window_destroyed();

  // AppHandle
  const ApplicationManifest& manifest() const override { return record_.manifest; }
  CallScopes call_scopes(std::string_view plugin_or_app_key,
                         const std::optional<std::vector<CommandGrant>>& grants) const override;
  Plugin* find_plugin(std::string_view name) const override;
  // PluginHost
  std::vector<Window*> windows() override { return backend_.windows(); }
  ResourceTable& resources() override { return record_.resources; }
  void quit(int code) override;
  void run_later(std::function<void()> work) override;

 private:
  ApplicationBackend& backend_;
  ApplicationRecord record_;
  std::vector<std::unique_ptr<Plugin>> builtin_waiting_;
  std::vector<std::unique_ptr<Plugin>> added_waiting_;
  std::uint64_t next_webview_id_ = 1;
  int exit_code_ = 0;
  // Work put off with run_later, by ticket, until the backend runs it from the loop. What the backend
  // runs after the core has gone finds `alive_` expired and does nothing.
  std::map<std::uint64_t, std::function<void()>> later_;
  std::uint64_t next_later_ = 1;
  std::shared_ptr<ApplicationCore*> alive_ = std::make_shared<ApplicationCore*>(this);
};

}  // namespace vireo
