// The opener plug-in's seam: what its commands and the web views' new-window requests hand to the
// desktop, as an abstract backend half that the plug-in is made with. The GTK half
// (opener_backend_gtk.cpp) starts programs through GIO, never through a shell: whatever an address
// holds, it reaches the program as one argument. Tests give a fake subclass.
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

// Called with the address of each new window the user asks for in a web view; true when the
// address was taken (opened elsewhere), false to let the web view go on as it would.
using NewWindowRequests = std::function<bool(const std::string& address)>;

// The backend's half of the opener: the desktop's launching that the plug-in's commands hand their
// work to, and the web views' requests for new windows. Main thread only; outcomes are reported on
// the main context.
class OpenerBackend {
 public:
  virtual ~OpenerBackend() = default;
  // The desktop's default handler for the address's scheme (or the file's type).
  virtual void open_default(const std::string& uri, LaunchDone done) = 0;
  // The named program: an installed application by its desktop-file id ("org.example.App" or
  // "org.example.App.desktop"), else an executable by absolute path or found on PATH, started with
  // the target as its single argument.
  virtual void open_with(const std::string& program, const LaunchTarget& target, LaunchDone done) = 0;
  // Shows `paths` (absolute paths of existing items, at least one) in the desktop's file manager.
  virtual void reveal(const std::vector<std::string>& paths, LaunchDone done) = 0;
  // Hands `view`'s new-window requests to `requests` for the view's whole life.
  virtual void follow_new_windows(Webview& view, NewWindowRequests requests) = 0;
};

// The plug-in, launching through `backend`. (create_plugin() in vireo/plugins/opener.hpp makes it
// with the backend's own half.)
std::unique_ptr<Plugin> make_plugin(std::unique_ptr<OpenerBackend> backend);
// The backend's half: GIO and WebKitGTK's new-window requests (opener_backend_gtk.cpp).
std::unique_ptr<OpenerBackend> make_opener_backend();

}  // namespace vireo::opener
