// Starting programs for the opener through GIO: the desktop's default handler for an address, or a
// program the call names. Never through a shell: whatever an address holds, it reaches the program
// as one argument. Main thread only; the outcome is reported on the main context.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vireo/app.hpp"

namespace vireo::opener {

// Called once with nothing on success, or with the reason the launch failed.
using LaunchDone = std::function<void(std::optional<std::string> error)>;

// What to open: the address GIO hands to applications, and the text given to a plain executable
// (the address itself, or the file's path for a file).
struct LaunchTarget {
  std::string uri;
  std::string argument;
};

// "file://" address of an absolute path.
std::string file_uri(const std::string& absolute_path);

// Called with the address of each new window the user asks for in a web view; true when the
// address was taken (opened elsewhere), false to let the web view go on as it would.
using NewWindowRequests = std::function<bool(const std::string& address)>;

// The desktop's launching that the plug-in's commands hand their work to, and the web views' requests
// for new windows: the backend's half (opener_launch_gtk.cpp, opener_reveal_gtk.cpp,
// new_window_gtk.cpp).
struct Launcher {
  void (*open_default)(const std::string& uri, LaunchDone done) = nullptr;
  void (*open_with)(const std::string& program, const LaunchTarget& target, LaunchDone done) = nullptr;
  void (*reveal)(const std::vector<std::string>& paths, LaunchDone done) = nullptr;
  // Hands `view`'s new-window requests to `requests` for the view's whole life.
  void (*follow_new_windows)(Webview& view, NewWindowRequests requests) = nullptr;
};

// See new_window_gtk.cpp.
void follow_new_windows(Webview& view, NewWindowRequests requests);

// The plug-in, launching through `launcher`. (create_plugin() in vireo/plugins/opener.hpp makes it
// with the backend's launcher.)
std::unique_ptr<Plugin> make_plugin(Launcher launcher);

// The desktop's default handler for the address's scheme (or the file's type), as GIO finds it in
// the XDG application and mime-type lists.
void open_with_default_handler(const std::string& uri, LaunchDone done);

// The named program: an installed application by its desktop-file id ("org.example.App" or
// "org.example.App.desktop"), else an executable by absolute path or found on PATH, started with
// the target as its single argument.
void open_with_program(const std::string& program, const LaunchTarget& target, LaunchDone done);

}  // namespace vireo::opener
