// The real program built against the loopback site, started on an X server of the test's own with a
// window manager, so that key presses and clicks (xdotool) reach its window "main" as a user's do.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "child_process.hpp"
#include "private_display.hpp"

namespace browsing {

using namespace std::chrono_literals;

constexpr int kSitePort = VELMORA_TEST_SITE_PORT;

inline std::string site_address() {
  return "http://127.0.0.1:" + std::to_string(kSitePort) + "/";
}

class SiteSession {
 public:
  // `gtk_theme` as GTK_THEME ("Adwaita:dark" makes pages prefer the dark scheme); empty keeps the default.
  explicit SiteSession(const std::string& gtk_theme = "") {
    e2e::ChildOptions options;
    options.set_env = e2e::xdg_home_under(home_);
    options.set_env["DISPLAY"] = display_.name();
    if (!gtk_theme.empty()) options.set_env["GTK_THEME"] = gtk_theme;
    app_ = std::make_unique<e2e::ChildProcess>(VELMORA_SITE_TEST, std::vector<std::string>{}, options);
    auto client = display_.wait_for_client(app_->pid(), 30s);
    if (!client) throw std::runtime_error("no window: " + app_->standard_error());
    window_ = *client;
  }

  e2e::PrivateDisplay& display() { return display_; }
  const e2e::ClientWindow& window() const { return window_; }
  e2e::ChildProcess& app() { return *app_; }

  // Key presses as xdotool names them ("F5", "ctrl+r", "alt+Left"), into the focused window.
  void keys(const std::string& keys) { display_.xdotool({"key", "--clearmodifiers", keys}); }
  // A left click at the middle of the window's client area.
  void click_middle() {
    display_.xdotool({"mousemove", std::to_string(window_.x + window_.width / 2),
                      std::to_string(window_.y + window_.height / 2), "click", "1"});
  }

 private:
  e2e::PrivateDisplay display_{true};
  e2e::TempDir home_;
  std::unique_ptr<e2e::ChildProcess> app_;
  e2e::ClientWindow window_;
};

}  // namespace browsing
