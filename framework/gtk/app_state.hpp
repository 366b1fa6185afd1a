// The running application on GTK: the portable core with its record and plug-ins, and the
// GTK/WebKit objects it runs on (the web context, the main loop, the IPC transport, the windows).
// Main thread only.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/application_core.hpp"
#include "core/gobject_ptr.hpp"
#include "vireo/app.hpp"

namespace vireo::gtk {

class WindowHost;
class IpcTransport;

}  // namespace vireo::gtk

namespace vireo {

struct Application::State final : public ApplicationBackend {
  State(ApplicationManifest manifest, Builder::Parts parts, std::vector<std::string> arguments);
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() override;

  // Destroyed last: the windows and the transport go first, then the core with the plug-ins.
  ApplicationCore core;
  GObjectPtr<WebKitWebContext> web_context;
  GMainLoopPtr loop;
  std::unique_ptr<gtk::IpcTransport> ipc;
  std::list<std::unique_ptr<gtk::WindowHost>> hosts;
  std::vector<guint> signal_sources;
  // Idle sources of run_from_loop that have not run yet: removed with the state.
  std::set<guint> idle_sources;

  // ApplicationBackend
  void open_window(const WindowSettings& settings) override;
  std::vector<Window*> windows() override;
  void end_loop() override;
  void run_from_loop(std::function<void()> work) override;
  void release_page_calls(std::uint64_t webview_id) override;

  // Called by a window host once its GTK window has been destroyed.
  void window_destroyed(gtk::WindowHost* host);
};

}  // namespace vireo
