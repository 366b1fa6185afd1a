// The opener's GTK half: launches through GIO (gtk/desktop_launch.hpp, shared with the downloads
// bar) and new windows from WebKitGTK's own requests (new_window_gtk.cpp).
#include "plugins/opener/opener_backend.hpp"

#include <memory>
#include <utility>

#include "gtk/desktop_launch.hpp"
#include "plugins/opener/new_window_gtk.hpp"
#include "vireo/plugins/opener.hpp"

namespace vireo::opener {
namespace {

class GioOpenerBackend final : public OpenerBackend {
 public:
  void open_default(const std::string& uri, LaunchDone done) override {
    gtk::open_with_default_handler(uri, std::move(done));
  }

  void open_with(const std::string& program, const LaunchTarget& target, LaunchDone done) override {
    gtk::open_with_program(program, target.uri, target.argument, std::move(done));
  }

  void reveal(const std::vector<std::string>& paths, LaunchDone done) override {
    gtk::reveal_items(paths, std::move(done));
  }

  void follow_new_windows(Webview& view, NewWindowRequests requests) override {
    opener::follow_new_windows(view, std::move(requests));
  }
};

}  // namespace

std::unique_ptr<OpenerBackend> make_opener_backend() {
  return std::make_unique<GioOpenerBackend>();
}

std::unique_ptr<Plugin> create_plugin() {
  return make_plugin(make_opener_backend());
}

}  // namespace vireo::opener
