/*
 * Carries the running application: the constructor fills the record from the manifest and the
 * builder's parts, start_plugins initialises the plug-ins, and start opens windows and runs the
 * set-up step. The backend's reports of web views, pages and windows are passed on to each started
 * plug-in. run_later keeps put-off work in a map by ticket and gives the backend a closure that
 * holds only a weak pointer to the core, so work the backend runs after the core has gone does
 * nothing.
 */
#include "core/application_core.hpp"

#include "core/page_scripts.hpp"
#include "vireo/fatal.hpp"

namespace vireo {

ApplicationCore::ApplicationCore(ApplicationBackend& backend, ApplicationManifest manifest,
                                 Builder::Parts parts, std::vector<std::string> arguments)
    : backend_(backend),
      builtin_waiting_(std::move(parts.builtin)),
      added_waiting_(std::move(parts.plugins)) {
  record_.manifest = std::move(manifest);
  record_.router = std::move(parts.router);
  record_.invoke_key = std::move(parts.invoke_key);
  record_.setup = std::move(parts.setup);
  record_.arguments = std::move(arguments);
  // The table takes over the manifest's resolved access, and the manifest's copy is then reset to
  // empty so that the record holds the table in one place only.
  record_.access = std::make_unique<AccessTable>(std::move(record_.manifest.resolved_access));
  record_.manifest.resolved_access = ResolvedAccess{};
  record_.origin_rules = OriginRules::for_configuration(record_.manifest.configuration);
  // Rendered after origin_rules is set, because the script's list of local origins is read from
  // those rules.
  record_.bridge_script = render_bridge_script(record_.invoke_key, record_.origin_rules);
}

ApplicationCore::~ApplicationCore() {
  // Work put off may hold a plug-in's `this`: it goes first, and none of it runs from now on.
  alive_.reset();
  later_.clear();
}

Status ApplicationCore::start_plugins() {
  // Moved into locals so that an early return destroys the failed plug-in and those not yet
  // initialised, and a second call finds nothing waiting.
  auto builtin = std::move(builtin_waiting_);
  auto added = std::move(added_waiting_);
  for (auto& plugin : builtin) {
    if (auto status = plugin->initialize(*this, nlohmann::json()); !status) return status;
    record_.plugins.push_back(std::move(plugin));
  }
  const auto& settings = record_.manifest.configuration.plugin_settings;
  for (auto& plugin : added) {
    auto it = settings.find(std::string(plugin->name()));
    // A plug-in with no entry in the settings gets JSON null, as the built-in ones do.
    const nlohmann::json value = it == settings.end() ? nlohmann::json() : it->second;
    if (auto status = plugin->initialize(*this, value); !status) return status;
    record_.plugins.push_back(std::move(plugin));
  }
  return ok_status();
}

void ApplicationCore::start() {
  for (const auto& settings : record_.manifest.configuration.windows) {
    if (settings.create) backend_.open_window(settings);
  }
  if (record_.manifest.assets) record_.manifest.assets->prepare(*this);
  if (auto status = record_.setup(*this); !status) {
    fatal_stop("Failed to setup app: " + status.error().debug);
  }
  // No open window after set-up, because none was configured to be made or set-up closed them all,
  // ends the loop with 0.
  if (backend_.windows().empty()) quit(0);
}

Plugin* ApplicationCore::find_plugin(std::string_view name) const {
  for (const auto& plugin : record_.plugins) {
    if (plugin->name() == name) return plugin.get();
  }
  return nullptr;
}

CallScopes ApplicationCore::call_scopes(std::string_view key,
                                        const std::optional<std::vector<CommandGrant>>& grants) const {
  return record_.access->call_scopes(key, grants);
}

void ApplicationCore::webview_created(Webview& view) {
  for (const auto& plugin : record_.plugins) plugin->webview_created(*this, view);
}

void ApplicationCore::page_ended(std::uint64_t webview_id) {
  backend_.release_page_calls(webview_id);
  for (const auto& plugin : record_.plugins) plugin->page_ended(webview_id);
}

void ApplicationCore::window_destroyed() {
  // Quits only once the last window has gone.
  if (backend_.windows().empty()) quit(0);
}

void ApplicationCore::quit(int code) {
  exit_code_ = code;
  backend_.end_loop();
}

void ApplicationCore::run_later(std::function<void()> work) {
  // Tickets start at 1 and only grow, so each entry is distinct, and one the destructor has
  // cleared is never found again.
  const std::uint64_t ticket = next_later_++;
  later_.emplace(ticket, std::move(work));
  // The closure captures a weak pointer instead of `this`; once the destructor resets `alive_`,
  // lock returns empty and the closure returns early.
  backend_.run_from_loop([alive = std::weak_ptr<ApplicationCore*>(alive_), ticket] {
    const auto core = alive.lock();
    if (!core) return;
    auto& later = (*core)->later_;
    auto it = later.find(ticket);
    if (it == later.end()) return;
    // Taken out before it runs: the work may put off more work, or quit.
    auto due = std::move(it->second);
    later.erase(it);
    due();
  });
}

}  // namespace vireo
