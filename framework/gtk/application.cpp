// The framework's build and run on GTK 3: GTK's start-up, the web context and its schemes, the
// windows, and the main loop that the application core (core/application_core.hpp) runs on.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <fstream>

#include "app/builder_parts.hpp"
#include "app_state.hpp"
#include "downloads.hpp"
#include "gtk_window.hpp"
#include "main_thread.hpp"
#include "scheme_registry.hpp"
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
  static_cast<Application::State*>(state)->core.quit(0);
  return G_SOURCE_CONTINUE;
}

Error build_error(std::string kind, std::string detail) {
  nlohmann::json text = std::move(detail);
  return Error{kind, kind + "(" + text.dump() + ")"};
}

}  // namespace

Application::State::State(ApplicationManifest manifest, Builder::Parts parts,
                          std::vector<std::string> arguments)
    : core(*this, std::move(manifest), std::move(parts), std::move(arguments)) {}

Application::State::~State() {
  for (guint source : signal_sources) g_source_remove(source);
  for (guint source : idle_sources) g_source_remove(source);
  hosts.clear();
  ipc.reset();
}

void Application::State::open_window(const WindowSettings& settings) {
  hosts.push_back(std::make_unique<gtk::WindowHost>(*this, settings));
}

std::vector<Window*> Application::State::windows() {
  std::vector<Window*> list;
  for (const auto& host : hosts) list.push_back(host.get());
  return list;
}

void Application::State::end_loop() {
  if (loop) g_main_loop_quit(loop.get());
}

void Application::State::run_from_loop(std::function<void()> work) {
  struct Idle {
    State* state;
    guint source;
    std::function<void()> work;
  };
  // The idle source owns the record and frees it when it is removed.
  auto* idle = std::make_unique<Idle>(Idle{this, 0, std::move(work)}).release();
  idle->source = g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer data) -> gboolean {
        auto* i = static_cast<Idle*>(data);
        i->state->idle_sources.erase(i->source);
        i->work();
        return G_SOURCE_REMOVE;
      },
      idle, [](gpointer data) { std::unique_ptr<Idle>(static_cast<Idle*>(data)).reset(); });
  idle_sources.insert(idle->source);
}

void Application::State::release_page_calls(std::uint64_t webview_id) {
  if (ipc) ipc->page_ended(webview_id);
}

void Application::State::window_destroyed(gtk::WindowHost* host) {
  hosts.remove_if([host](const auto& w) { return w.get() == host; });
  core.window_destroyed();
}

Application::Application(std::unique_ptr<State> state) : state_(std::move(state)) {}
Application::Application(Application&&) noexcept = default;
Application& Application::operator=(Application&&) noexcept = default;
Application::~Application() = default;

Result<Application> build(Builder builder, ApplicationManifest manifest) {
  // The sandbox's trial run goes on while the rest is built; it is collected before the web context.
  auto sandbox_trial = gtk::WebSandboxTrial::start();
  auto state = std::make_unique<Application::State>(std::move(manifest), std::move(builder.parts()),
                                                    read_process_arguments());
  const auto& configuration = state->core.manifest().configuration;

  // The event loop, on this thread: answers from other threads are queued to it. GTK is given no
  // command-line arguments: the program interprets none.
  gtk::record_main_thread();
  const std::string& identifier = configuration.identifier;
  g_set_prgname(identifier.c_str());
  if (configuration.product_name) g_set_application_name(configuration.product_name->c_str());
  if (!gtk_init_check(nullptr, nullptr)) {
    return build_error("CreateEventLoop", "cannot open the display: GTK could not be initialised");
  }
  // The window's WM class (and the desktop entry's StartupWMClass) is the identifier. Set after GTK's
  // start-up, which replaces the class with the program name capitalised.
  gdk_set_program_class(identifier.c_str());
  state->loop.reset(g_main_loop_new(nullptr, FALSE));

  // The plug-ins start once GTK has: their backend halves may make widgets.
  if (auto status = state->core.start_plugins(); !status) return status.error();

  if (auto cause = sandbox_trial.finish()) {
    return build_error("WebContentSandbox", "the web content sandbox cannot run: " + *cause);
  }
  state->web_context = gtk::create_persistent_web_context(gtk::data_directories_for(identifier));
  gtk::register_schemes(*state);
  set_default_icon(state->core.manifest().default_window_icon);
  return Application(std::move(state));
}

namespace {

// Runs once the loop has started: the windows, the asset source, the set-up step.
gboolean start_application(gpointer data) {
  static_cast<Application::State*>(data)->core.start();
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
  // The process ends from here without WebKit reporting the downloads that still run: what they
  // wrote goes now.
  gtk::discard_unfinished_downloads(state.web_context.get());
  return state.core.exit_code();
}

}  // namespace vireo
