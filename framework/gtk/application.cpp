// The framework's build and run on GTK 3: the application record, the plug-ins, the web context,
// the windows of the manifest, and the main loop.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <fstream>

#include "app/builder_parts.hpp"
#include "app_state.hpp"
#include "core/page_scripts.hpp"
#include "gtk_window.hpp"
#include "main_thread.hpp"
#include "scheme_registry.hpp"
#include "vireo/fatal.hpp"
#include "web_context.hpp"
#include "web_sandbox.hpp"
#include "webkit_ipc_scheme.hpp"

namespace vireo {
namespace {

// The process's command-line arguments, read for the record only: the program interprets none.
std::vector<std::string> read_process_arguments() {
  std::vector<std::string> args;
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string arg;
  while (std::getline(in, arg, '\0')) args.push_back(arg);
  return args;
}

void set_default_icon(const std::optional<RgbaImage>& icon) {
  if (!icon || icon->pixels.size() != std::size_t{icon->width} * icon->height * 4) return;
  GBytes* bytes = g_bytes_new(icon->pixels.data(), icon->pixels.size());
  auto pixbuf = GObjectPtr<GdkPixbuf>::adopt(
      gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon->width),
                                static_cast<int>(icon->height), static_cast<int>(icon->width * 4)));
  g_bytes_unref(bytes);
  if (pixbuf) gtk_window_set_default_icon(pixbuf.get());
}

gboolean on_quit_signal(gpointer state) {
  static_cast<Application::State*>(state)->quit(0);
  return G_SOURCE_CONTINUE;
}

Error build_error(std::string kind, std::string detail) {
  nlohmann::json text = std::move(detail);
  return Error{kind, kind + "(" + text.dump() + ")"};
}

}  // namespace

Application::State::~State() {
  for (guint source : signal_sources) g_source_remove(source);
  for (guint source : later_sources) g_source_remove(source);
  hosts.clear();
  ipc.reset();
}

Plugin* Application::State::find_plugin(std::string_view name) const {
  for (const auto& plugin : record.plugins) {
    if (plugin->name() == name) return plugin.get();
  }
  return nullptr;
}

CallScopes Application::State::call_scopes(std::string_view key,
                                           const std::optional<std::vector<CommandGrant>>& grants) const {
  return record.access->call_scopes(key, grants);
}

std::vector<Window*> Application::State::windows() {
  std::vector<Window*> list;
  for (const auto& host : hosts) list.push_back(host.get());
  return list;
}

void Application::State::run_later(std::function<void()> work) {
  struct Later {
    State* state;
    guint source;
    std::function<void()> work;
  };
  // The idle source owns the record and frees it when it is removed.
  auto* later = std::make_unique<Later>(Later{this, 0, std::move(work)}).release();
  later->source = g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer data) -> gboolean {
        auto* l = static_cast<Later*>(data);
        l->state->later_sources.erase(l->source);
        l->work();
        return G_SOURCE_REMOVE;
      },
      later, [](gpointer data) { std::unique_ptr<Later>(static_cast<Later*>(data)).reset(); });
  later_sources.insert(later->source);
}

void Application::State::page_ended(std::uint64_t webview_id, WebKitWebView* view) {
  ipc->page_ended(view);
  for (const auto& plugin : record.plugins) plugin->page_ended(webview_id);
}

void Application::State::webview_created(Webview& view) {
  for (const auto& plugin : record.plugins) plugin->webview_created(*this, view);
}

void Application::State::quit(int code) {
  exit_code = code;
  if (loop) g_main_loop_quit(loop.get());
}

void Application::State::window_destroyed(gtk::WindowHost* host) {
  hosts.remove_if([host](const auto& w) { return w.get() == host; });
  if (hosts.empty()) quit(0);
}

Application::Application(std::unique_ptr<State> state) : state_(std::move(state)) {}
Application::Application(Application&&) noexcept = default;
Application& Application::operator=(Application&&) noexcept = default;
Application::~Application() = default;

Result<Application> build(Builder builder, ApplicationManifest manifest) {
  // The sandbox's trial run goes on while the rest is built; it is collected before the web context.
  auto sandbox_trial = gtk::WebSandboxTrial::start();
  auto state = std::make_unique<Application::State>();
  auto& parts = builder.parts();
  auto& record = state->record;
  record.manifest = std::move(manifest);
  record.router = std::move(parts.router);
  record.invoke_key = std::move(parts.invoke_key);
  record.setup = std::move(parts.setup);
  record.access = std::make_unique<AccessTable>(std::move(record.manifest.resolved_access));
  record.manifest.resolved_access = ResolvedAccess{};
  record.origin_rules = OriginRules::for_configuration(record.manifest.configuration);
  record.bridge_script = render_bridge_script(record.invoke_key, record.origin_rules);

  // The event loop, on this thread: answers from other threads are queued to it. GTK is given no
  // command-line arguments: the program interprets none.
  gtk::record_main_thread();
  const std::string& identifier = record.manifest.configuration.identifier;
  g_set_prgname(identifier.c_str());
  if (record.manifest.configuration.product_name) {
    g_set_application_name(record.manifest.configuration.product_name->c_str());
  }
  if (!gtk_init_check(nullptr, nullptr)) {
    return build_error("CreateEventLoop", "cannot open the display: GTK could not be initialised");
  }
  // The window's WM class (and the desktop entry's StartupWMClass) is the identifier. Set after GTK's
  // start-up, which replaces the class with the program name capitalised.
  gdk_set_program_class(identifier.c_str());
  state->loop.reset(g_main_loop_new(nullptr, FALSE));

  // The arguments, the built-in plug-ins in their order (the channel plug-in last), then the
  // builder's own.
  record.arguments = read_process_arguments();
  for (auto& plugin : parts.builtin) {
    if (auto status = plugin->initialize(*state, nlohmann::json()); !status) return status.error();
    record.plugins.push_back(std::move(plugin));
  }
  parts.builtin.clear();
  for (auto& plugin : parts.plugins) {
    const auto& settings = record.manifest.configuration.plugin_settings;
    auto it = settings.find(std::string(plugin->name()));
    const nlohmann::json value = it == settings.end() ? nlohmann::json() : it->second;
    if (auto status = plugin->initialize(*state, value); !status) return status.error();
    record.plugins.push_back(std::move(plugin));
  }
  parts.plugins.clear();

  if (auto cause = sandbox_trial.finish()) {
    return build_error("WebContentSandbox", "the web content sandbox cannot run: " + *cause);
  }
  state->web_context = gtk::create_persistent_web_context(gtk::data_directories_for(identifier));
  gtk::register_schemes(*state);
  set_default_icon(record.manifest.default_window_icon);
  return Application(std::move(state));
}

namespace {

// Runs once the loop has started: the configured windows, the asset source's prepare step, the
// application's set-up step.
gboolean start_application(gpointer data) {
  auto& state = *static_cast<Application::State*>(data);
  for (const auto& settings : state.record.manifest.configuration.windows) {
    if (!settings.create) continue;
    state.hosts.push_back(std::make_unique<gtk::WindowHost>(state, settings));
  }
  if (state.record.manifest.assets) {
    state.record.manifest.assets->prepare(state);
  }
  if (auto status = state.record.setup(state); !status) {
    fatal_stop("Failed to setup app: " + status.error().debug);
  }
  if (state.hosts.empty()) state.quit(0);
  return G_SOURCE_REMOVE;
}

}  // namespace

int Application::run() {
  State& state = *state_;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    state.signal_sources.push_back(g_unix_signal_add(signal, on_quit_signal, &state));
  }
  g_idle_add_full(G_PRIORITY_HIGH, start_application, &state, nullptr);
  g_main_loop_run(state.loop.get());
  return state.exit_code;
}

}  // namespace vireo
