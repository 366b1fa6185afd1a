// What the window, web view and menu plug-ins share: one admitted call with its argument reader,
// the answer as a JSON value or an error, and the windows found by label.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "gtk_window.hpp"
#include "vireo/command_arguments.hpp"

namespace vireo::plugins {

struct PluginRequest {
  std::string_view plugin;
  std::string_view command;
  CommandCall& call;
  Application::State& app;

  ArgumentRequest argument(std::string_view key) const {
    return ArgumentRequest{command, key, call.message, call.grants, plugin};
  }
  template <class T>
  Result<T, CommandError> read(std::string_view key) const {
    return read_argument<T>(argument(key));
  }
};

// A command's failure: the error the page receives.
struct PluginFailure {
  CommandError error;
};
inline PluginFailure failure(CommandError error) {
  return PluginFailure{std::move(error)};
}
using PluginAnswer = Result<nlohmann::json, PluginFailure>;
using PluginHandler = PluginAnswer (*)(const PluginRequest&);

// Sends the answer: the JSON value, or the error.
void deliver_answer(CommandReplier replier, PluginAnswer answer);

// The window whose label is `label`, or nothing.
gtk::WindowHost* find_window(Application::State& app, std::string_view label);
// The window of the argument "label", or the caller's own window when the argument is absent or
// null. The error reads "window \"<label>\" not found".
Result<gtk::WindowHost*, CommandError> target_window(const PluginRequest& request,
                                                     std::string_view key = "label");
// The host of the web view with this id, or nothing.
gtk::WindowHost* find_webview_host(Application::State& app, std::uint64_t webview_id);

// The widget's scale factor: physical pixels per logical pixel.
int scale_factor_of(GtkWidget* widget);
nlohmann::json physical_position(int x, int y);
nlohmann::json physical_size(int width, int height);

}  // namespace vireo::plugins
