// The running application's shared record and its GTK/WebKit objects. Main thread only, except
// where a member says otherwise.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/access_test.hpp"
#include "core/gobject_ptr.hpp"
#include "core/plugin_host.hpp"
#include "core/resource_table.hpp"
#include "vireo/app.hpp"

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

struct Application::State final : public PluginHost {
  gtk::Application_Record record;
  GObjectPtr<WebKitWebContext> web_context;
  GMainLoopPtr loop;
  std::unique_ptr<gtk::IpcTransport> ipc;
  std::list<std::unique_ptr<gtk::WindowHost>> hosts;
  std::uint64_t next_webview_id = 1;
  int exit_code = 0;
  std::vector<guint> signal_sources;
  // Work put off with run_later that has not run yet; removed with the state, so that none of it runs
  // on a state that is gone.
  std::set<guint> later_sources;

  ~State() override;

  const ApplicationManifest& manifest() const override { return record.manifest; }
  CallScopes call_scopes(std::string_view plugin_or_app_key,
                         const std::optional<std::vector<CommandGrant>>& grants) const override;

  Plugin* find_plugin(std::string_view name) const override;
  std::vector<Window*> windows() override;
  ResourceTable& resources() override { return record.resources; }
  void quit(int code) override;
  void run_later(std::function<void()> work) override;

  // Called by a window host when the page in its web view `view` goes: another document replaces
  // it, or the view is destroyed. The IPC transport lets go of the page's calls in flight, then each
  // plug-in of what the page registered.
  void page_ended(std::uint64_t webview_id, WebKitWebView* view);
  // Called by a window host once its web view exists, before it loads anything.
  void webview_created(Webview& view);
  // Called by a window host once its GTK window has been destroyed.
  void window_destroyed(gtk::WindowHost* host);
};

}  // namespace vireo
