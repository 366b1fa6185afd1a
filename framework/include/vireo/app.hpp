// The application builder, plug-ins, and the running application.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "vireo/ipc.hpp"
#include "vireo/manifest.hpp"
#include "vireo/result.hpp"

namespace vireo {

inline constexpr char kFrameworkName[] = "vireo";
inline constexpr char kAppOrigin[] = "vireo://localhost";
inline constexpr char kChannelFetchCommand[] = "plugin:__VIREO_CHANNEL__|fetch";
inline constexpr char kInvokeKeyHeader[] = "Vireo-Invoke-Key";

// Scope values that a plug-in command receives: its grants' own, and its plug-in's global ones.
struct CallScopes {
  std::vector<nlohmann::json> command_allowed;
  std::vector<nlohmann::json> command_denied;
  std::vector<nlohmann::json> global_allowed;
  std::vector<nlohmann::json> global_denied;
};

class Plugin;

// The running application as the set-up step and the asset source see it. Main thread only unless a
// method says otherwise.
class AppHandle {
 public:
  virtual ~AppHandle() = default;
  virtual const ApplicationManifest& manifest() const = 0;
  // Safe from any thread: takes the table's lock.
  virtual CallScopes call_scopes(std::string_view plugin_or_app_key,
                                 const std::optional<std::vector<CommandGrant>>& grants) const = 0;
  // The plug-in registered under `name`, or nothing.
  virtual Plugin* find_plugin(std::string_view name) const = 0;
};

// What the backend gives plug-ins, and its web views (framework/core/plugin_host.hpp).
class PluginHost;
class Webview;

class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual std::string_view name() const = 0;
  // A script injected into every frame of every page at document start, if any.
  virtual std::optional<std::string> initialization_script() const { return std::nullopt; }
  // Reads the plug-in's settings (JSON null when the manifest has none); runs its set-up step the
  // first time. An error fails the application's build.
  virtual Status initialize(PluginHost& host, const nlohmann::json& settings) = 0;
  // An admitted call of this plug-in's `command`. Returns false, leaving `call` untouched, when the
  // plug-in has no such command; otherwise takes the call and answers it.
  virtual bool handle(std::string_view command, CommandCall& call, PluginHost& host) = 0;
  // The page in the web view `webview_id` has gone: another document replaced it (a load committed)
  // or the view was destroyed. What the page registered ends with it. A load that starts but never
  // commits leaves the page, and what it registered, in place.
  virtual void page_ended(std::uint64_t webview_id) { static_cast<void>(webview_id); }
  // A web view has been made, before its first page starts loading: a plug-in may watch what the
  // user does there. The view lives as long as the backend's window, never longer than the plug-in.
  virtual void webview_created(PluginHost& host, Webview& view) {
    static_cast<void>(host);
    static_cast<void>(view);
  }
};

using SetupStep = std::function<Status(AppHandle&)>;

class Builder {
 public:
  // Draws the run's invoke key and renders the command bridge script once.
  Builder();
  Builder(Builder&&) noexcept;
  Builder& operator=(Builder&&) noexcept;
  ~Builder();

  // A plug-in of the same name already in the list is removed first, then this one is appended.
  Builder& plugin(std::unique_ptr<Plugin> plugin);
  Builder& command_router(std::unique_ptr<CommandRouter> router);
  Builder& setup(SetupStep step);

  const std::string& invoke_key() const;

  struct Parts;
  Parts& parts();

 private:
  std::unique_ptr<Parts> parts_;
};

class Application {
 public:
  struct State;
  explicit Application(std::unique_ptr<State> state);
  Application(Application&&) noexcept;
  Application& operator=(Application&&) noexcept;
  ~Application();

  // Runs the event loop on the calling (main) thread until the last window is destroyed or a
  // quit is requested (SIGTERM, SIGINT, SIGHUP); returns the exit code.
  int run();

 private:
  std::unique_ptr<State> state_;
};

// Builds the application: the record, the built-in plug-ins, the event loop. An error (no display,
// a plug-in that fails to initialise) carries a debug text.
Result<Application> build(Builder builder, ApplicationManifest manifest);

}  // namespace vireo
