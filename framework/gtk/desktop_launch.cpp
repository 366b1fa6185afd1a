/*
 * Starts programs and file-manager views through GIO and D-Bus, and reports each outcome through a
 * LaunchDone completion. For asynchronous calls, the completion goes to the heap and travels
 * through GIO's user data. hand_over releases it, and the callback's take_back reclaims it, so it
 * is freed when the callback returns. open_with_program prefers an installed desktop application
 * and otherwise spawns a PATH executable directly. reveal_items fetches the session bus and asks
 * FileManager1 to ShowItems; if that fails, it opens each distinct containing folder in turn.
 */
#include "desktop_launch.hpp"

#include <gdk/gdk.h>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "core/file_uri.hpp"
#include "core/gobject_ptr.hpp"

namespace vireo::gtk {
namespace {

// With a display, launches carry its startup notification and DISPLAY; without one (no GTK
// initialised), GIO's plain context serves.
GObjectPtr<GAppLaunchContext> launch_context() {
  GdkDisplay* display = gdk_display_get_default();
  // An empty pointer makes GIO receive a null context.
  if (display == nullptr) return {};
  return GObjectPtr<GAppLaunchContext>::adopt(
      G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display)));
}

// The completion handed through GIO's user data: owned by GIO while the launch runs.
gpointer hand_over(LaunchDone done) {
  return std::make_unique<LaunchDone>(std::move(done)).release();
}
std::unique_ptr<LaunchDone> take_back(gpointer data) {
  return std::unique_ptr<LaunchDone>(static_cast<LaunchDone*>(data));
}

void report(const LaunchDone& done, gboolean launched, GError* raw_error) {
  // Owns the error so that it is freed once its message has been copied into the string.
  GErrorPtr error(raw_error);
  if (launched) {
    done(std::nullopt);
  } else {
    // Covers a failure that set no GError.
    done(std::string(error ? error->message : "the launch failed"));
  }
}

void on_default_launched(GObject*, GAsyncResult* result, gpointer data) {
  // Reclaimed first, so the completion is freed when this callback returns, whatever the outcome.
  auto done = take_back(data);
  GError* error = nullptr;
  const gboolean launched = g_app_info_launch_default_for_uri_finish(result, &error);
  report(*done, launched, error);
}

void on_application_launched(GObject* source, GAsyncResult* result, gpointer data) {
  auto done = take_back(data);
  GError* error = nullptr;
  const gboolean launched = g_app_info_launch_uris_finish(G_APP_INFO(source), result, &error);
  report(*done, launched, error);
}

GObjectPtr<GDesktopAppInfo> find_desktop_application(const std::string& program) {
  // A name containing a slash skips the desktop-file lookup: "/usr/bin/foo" returns empty and goes
  // to spawn_executable, while "org.example.App" is looked up as "org.example.App.desktop".
  if (program.find('/') != std::string::npos) return {};
  if (program.ends_with(".desktop")) {
    return GObjectPtr<GDesktopAppInfo>::adopt(g_desktop_app_info_new(program.c_str()));
  }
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
  std::string arg(argument);
  // Copies give the mutable char* that argv needs, and the array ends with nullptr.
  char* argv[] = {executable.data(), arg.data(), nullptr};
  GError* error = nullptr;
  const gboolean spawned =
      g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &error);
  // Reported synchronously, before this function returns, unlike the GIO paths.
  report(done, spawned, error);
}

struct Reveal {
  std::vector<std::string> paths;
  LaunchDone done;
};

// Opens the folders holding the items, each once, one after the other; the first failure ends it.
void open_folders(std::vector<std::string> folders, std::size_t next, LaunchDone done) {
  // With two folders, next runs 0 and 1, then equals size and reports success. An empty list
  // reports success at once.
  if (next == folders.size()) {
    done(std::nullopt);
    return;
  }
  // The URI is built before the call because the lambda moves the folders away.
  const std::string uri = file_uri(folders[next]);
  open_with_default_handler(uri, [folders = std::move(folders), next,
                                  done = std::move(done)](std::optional<std::string> error) mutable {
    if (error) {
      done("no file manager answered on the session bus, and the folder " + folders[next] +
           " could not be opened: " + *error);
      return;
    }
    open_folders(std::move(folders), next + 1, std::move(done));
  });
}

void open_containing_folders(Reveal reveal) {
  std::vector<std::string> folders;
  for (const auto& path : reveal.paths) {
    GCharPtr folder(g_path_get_dirname(path.c_str()));
    std::string text(folder.get());
    // Linear search keeps the first-seen order, so two files in one folder open it only once.
    if (std::find(folders.begin(), folders.end(), text) == folders.end()) folders.push_back(std::move(text));
  }
  open_folders(std::move(folders), 0, std::move(reveal.done));
}

void on_show_items(GObject* source, GAsyncResult* result, gpointer data) {
  // Takes back the Reveal that on_session_bus released to the D-Bus call.
  std::unique_ptr<Reveal> reveal(static_cast<Reveal*>(data));
  GError* raw_error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw_error);
  GErrorPtr error(raw_error);
  // Any reply counts as success and its content is ignored. An error, including the
  // kShowItemsTimeoutMs timeout, falls back to opening folders.
  if (reply != nullptr) {
    g_variant_unref(reply);
    reveal->done(std::nullopt);
    return;
  }
  open_containing_folders(std::move(*reveal));
}

void on_session_bus(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Reveal> reveal(static_cast<Reveal*>(data));
  GError* raw_error = nullptr;
  auto bus = GObjectPtr<GDBusConnection>::adopt(g_bus_get_finish(result, &raw_error));
  GErrorPtr error(raw_error);
  // Without a session bus, the folders are opened directly.
  if (!bus) {
    open_containing_folders(std::move(*reveal));
    return;
  }
  GVariantBuilder uris;
  g_variant_builder_init(&uris, G_VARIANT_TYPE_STRING_ARRAY);
  for (const auto& path : reveal->paths) g_variant_builder_add(&uris, "s", file_uri(path).c_str());
  // ShowItems takes an array of file URIs and a startup id, which is left empty. The Reveal's
  // ownership passes to on_show_items.
  g_dbus_connection_call(bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &uris, ""),
                         nullptr, G_DBUS_CALL_FLAGS_NONE, kShowItemsTimeoutMs, nullptr, on_show_items,
                         reveal.release());
}

}  // namespace

void open_with_default_handler(const std::string& uri, LaunchDone done) {
  auto context = launch_context();
  g_app_info_launch_default_for_uri_async(uri.c_str(), context.get(), nullptr, on_default_launched,
                                          hand_over(std::move(done)));
}

void open_with_program(const std::string& program, const std::string& uri, const std::string& argument,
                       LaunchDone done) {
  if (auto application = find_desktop_application(program)) {
    auto context = launch_context();
    // A one-element list on the stack, with next and prev left null.
    GList uris{};
    uris.data = const_cast<char*>(uri.c_str());
    g_app_info_launch_uris_async(G_APP_INFO(application.get()), &uris, context.get(), nullptr,
                                 on_application_launched, hand_over(std::move(done)));
    return;
  }
  // No matching desktop file, so done is passed by reference and called before this returns.
  spawn_executable(program, argument, done);
}

void reveal_items(const std::vector<std::string>& paths, LaunchDone done) {
  // The paths are copied, since the callbacks run after this call has returned.
  auto reveal = std::make_unique<Reveal>(Reveal{paths, std::move(done)});
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_session_bus, reveal.release());
}

}  // namespace vireo::gtk
