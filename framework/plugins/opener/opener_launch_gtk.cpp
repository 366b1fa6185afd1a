/*
 * Starts programs for the opener through GIO and GLib. open_with_program first reads the name as a
 * desktop-file id: no slash, with ".desktop" added when missing. If such an application exists, it
 * is launched asynchronously with the target's address, and the completion travels through GIO's
 * user data until the callback takes it back. Otherwise the named executable is spawned, found by
 * path or on PATH, with the target's argument. Default handling goes to the shared gtk helper, and
 * create_plugin puts these functions into the Launcher.
 */
#include "plugins/opener/opener_launch.hpp"
#include "plugins/opener/opener_reveal.hpp"
#include "vireo/plugins/opener.hpp"

#include <gdk/gdk.h>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <memory>
#include <utility>

#include "core/gobject_ptr.hpp"
#include "gtk/desktop_launch.hpp"

namespace vireo::opener {
namespace {

// With a display, launches carry its startup notification and DISPLAY; without one (no GTK
// initialised), GIO's plain context serves.
GObjectPtr<GAppLaunchContext> launch_context() {
  GdkDisplay* display = gdk_display_get_default();
  // An empty pointer passes a null context, which gives GIO's plain context.
  if (display == nullptr) return {};
  return GObjectPtr<GAppLaunchContext>::adopt(
      G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display)));
}

// The completion handed through GIO's user data: owned by GIO while the launch runs.
gpointer hand_over(LaunchDone done) {
  // Released to a raw pointer for GIO; take_back in on_application_launched reclaims it once, so
  // the function is freed after it runs.
  return std::make_unique<LaunchDone>(std::move(done)).release();
}
std::unique_ptr<LaunchDone> take_back(gpointer data) {
  return std::unique_ptr<LaunchDone>(static_cast<LaunchDone*>(data));
}

void report(const LaunchDone& done, gboolean launched, GError* raw_error) {
  // Wrapped so the GError is freed on both branches; the fallback text covers a failure that comes
  // without an error.
  GErrorPtr error(raw_error);
  if (launched) {
    done(std::nullopt);
  } else {
    done(std::string(error ? error->message : "the launch failed"));
  }
}

void on_application_launched(GObject* source, GAsyncResult* result, gpointer data) {
  auto done = take_back(data);
  GError* error = nullptr;
  const gboolean launched = g_app_info_launch_uris_finish(G_APP_INFO(source), result, &error);
  report(*done, launched, error);
}

GObjectPtr<GDesktopAppInfo> find_desktop_application(const std::string& program) {
  // A name containing a slash is a path, not a desktop-file id, so it falls through to
  // spawn_executable.
  if (program.find('/') != std::string::npos) return {};
  if (program.ends_with(".desktop")) {
    return GObjectPtr<GDesktopAppInfo>::adopt(g_desktop_app_info_new(program.c_str()));
  }
  // For example, "org.example.App" is looked up as "org.example.App.desktop".
  const std::string id = program + ".desktop";
  return GObjectPtr<GDesktopAppInfo>::adopt(g_desktop_app_info_new(id.c_str()));
}

// argv is [executable, argument]: no shell parses either of them. GLib reaps the child itself.
void spawn_executable(const std::string& program, const std::string& argument, const LaunchDone& done) {
  GCharPtr path(g_find_program_in_path(program.c_str()));
  if (!path) {
    done("no installed application or executable is named \"" + program + "\"");
    return;
  }
  std::string executable(path.get());
  // argv takes mutable char pointers, so local copies give writable buffers that last through the
  // g_spawn_async call.
  std::string arg(argument);
  char* argv[] = {executable.data(), arg.data(), nullptr};
  GError* error = nullptr;
  const gboolean spawned =
      g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &error);
  report(done, spawned, error);
}

}  // namespace

void open_with_default_handler(const std::string& uri, LaunchDone done) {
  gtk::open_with_default_handler(uri, std::move(done));
}

void open_with_program(const std::string& program, const LaunchTarget& target, LaunchDone done) {
  if (auto application = find_desktop_application(program)) {
    auto context = launch_context();
    // A single zero-initialised list node on the stack, so its next and prev links are null.
    GList uris{};
    uris.data = const_cast<char*>(target.uri.c_str());
    g_app_info_launch_uris_async(G_APP_INFO(application.get()), &uris, context.get(), nullptr,
                                 on_application_launched, hand_over(std::move(done)));
    return;
  }
  // There is no such desktop application, so the name is tried as an executable.
  spawn_executable(program, target.argument, done);
}

std::unique_ptr<Plugin> create_plugin() {
  return make_plugin(
      Launcher{open_with_default_handler, open_with_program, reveal_items, follow_new_windows});
}

}  // namespace vireo::opener
