// A stand-in backend for the plug-ins' portable parts: windows and web views whose properties a test
// sets and whose changes it reads back, pages that record the scripts run in them, a resource table,
// and a main loop the test turns by hand. Plus a caller that sends one command to a plug-in and
// returns its answer.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/plugin_host.hpp"
#include "vireo/ipc.hpp"

namespace fake {

// Reads bounds and the devtools state from public fields a test sets. Toggling devtools only
// counts calls, and each script run is appended to `scripts` in order without being executed.
class FakeWebview final : public vireo::Webview {
 public:
  explicit FakeWebview(vireo::WebviewHandle handle) : handle_(std::move(handle)) {}
  const vireo::WebviewHandle& handle() const override { return handle_; }
  vireo::PixelRect bounds() const override { return rect; }
  bool devtools_enabled() const override { return devtools; }
  void toggle_devtools() override { ++devtools_toggles; }
  void run_script(const std::string& script) override { scripts.push_back(script); }

  vireo::PixelRect rect;
  bool devtools = false;
  int devtools_toggles = 0;
  std::vector<std::string> scripts;

 private:
  vireo::WebviewHandle handle_;
};

class FakeWindow final : public vireo::Window {
 public:
  // The web view's identity is built from the window's id and its label; the label fills both
  // string fields.
  FakeWindow(std::uint64_t id, const std::string& label)
      : view_(std::make_shared<const vireo::WebviewIdentity>(vireo::WebviewIdentity{id, label, label})),
        label_(label) {}

  const std::string& label() const override { return label_; }
  vireo::Webview& webview() override { return view_; }
  FakeWebview& fake_webview() { return view_; }

  int scale_factor() const override { return scale; }
  vireo::PixelRect inner_rect() const override { return inner; }
  vireo::PixelRect outer_rect() const override { return outer; }
  // A query the test never put in `queries` reads as false.
  bool is(vireo::WindowQuery query) const override {
    const auto it = queries.find(query);
    return it != queries.end() && it->second;
  }
  std::string title() const override { return title_text; }
  vireo::Theme theme() const override { return theme_value; }
  std::optional<vireo::Monitor> current_monitor() const override { return current; }
  std::optional<vireo::Monitor> primary_monitor() const override { return primary; }
  std::vector<vireo::Monitor> monitors() const override { return all_monitors; }
  std::optional<std::pair<double, double>> cursor_position() const override { return cursor; }

  // Setters record instead of applying: each setting, action, size and position goes onto its log
  // in call order. set_title is the only one that changes what a getter reads back.
  void set(vireo::WindowSetting setting, bool value) override { settings.emplace_back(setting, value); }
  void act(vireo::WindowAction action) override { actions.push_back(action); }
  void set_title(const std::string& text) override { title_text = text; }
  void resize(int width, int height) override { sizes.emplace_back(width, height); }
  void move(int x, int y) override { places.emplace_back(x, y); }

  // What the window reads back.
  int scale = 1;
  vireo::PixelRect inner;
  vireo::PixelRect outer;
  std::map<vireo::WindowQuery, bool> queries;
  std::string title_text;
  vireo::Theme theme_value = vireo::Theme::Light;
  std::optional<vireo::Monitor> current;
  std::optional<vireo::Monitor> primary;
  std::vector<vireo::Monitor> all_monitors;
  std::optional<std::pair<double, double>> cursor;
  // What commands did to it, in order.
  std::vector<std::pair<vireo::WindowSetting, bool>> settings;
  std::vector<vireo::WindowAction> actions;
  std::vector<std::pair<int, int>> sizes;
  std::vector<std::pair<int, int>> places;

 private:
  FakeWebview view_;
  std::string label_;
};

// The plug-ins reach windows, resources, quitting and deferred work through this host. Plug-ins in
// `plugins` are not owned; the test keeps them alive.
class FakeHost : public vireo::PluginHost {
 public:
  const vireo::ApplicationManifest& manifest() const override { return manifest_data; }
  // Grants no scopes, whatever the command or its grants.
  vireo::CallScopes call_scopes(std::string_view,
                                const std::optional<std::vector<vireo::CommandGrant>>&) const override {
    return {};
  }
  // Linear search in insertion order; the first plug-in with the name wins, and nullptr means none
  // has it.
  vireo::Plugin* find_plugin(std::string_view name) const override {
    for (vireo::Plugin* plugin : plugins) {
      if (plugin->name() == name) return plugin;
    }
    return nullptr;
  }
  // Lists windows in the order add_window made them.
  std::vector<vireo::Window*> windows() override {
    std::vector<vireo::Window*> list;
    for (const auto& window : windows_) list.push_back(window.get());
    return list;
  }
  vireo::ResourceTable& resources() override { return resources_; }
  // Only records the exit code; nothing stops.
  void quit(int code) override { quit_code = code; }
  // Work is queued only. Nothing runs until the test calls run_pending.
  void run_later(std::function<void()> work) override { later_.push_back(std::move(work)); }

  // Ids start at 1 and rise by one per window. The returned reference stays valid as more windows
  // are added, because each window lives on the heap.
  FakeWindow& add_window(const std::string& label) {
    windows_.push_back(std::make_unique<FakeWindow>(next_id_++, label));
    return *windows_.back();
  }
  // at() throws std::out_of_range for an index past the windows added.
  FakeWindow& window(std::size_t index) { return *windows_.at(index); }
  // Runs what was put off, as the main loop would once the current call is over.
  void run_pending() {
    while (!later_.empty()) {
      auto work = std::move(later_.front());
      later_.pop_front();
      work();
    }
  }

  vireo::ApplicationManifest manifest_data;
  std::vector<vireo::Plugin*> plugins;
  std::optional<int> quit_code;

 private:
  std::vector<std::unique_ptr<FakeWindow>> windows_;
  vireo::ResourceTable resources_;
  std::deque<std::function<void()>> later_;
  std::uint64_t next_id_ = 1;
};

// A command's answer: the success value (bytes as a JSON binary) or the error.
struct Answer {
  // false when no reply came; a default Answer equals any unanswered one with a null value.
  bool answered = false;
  bool success = false;
  nlohmann::json value;
  friend std::ostream& operator<<(std::ostream& out, const Answer& a) {
    return out << (a.answered ? (a.success ? "ok " : "error ") : "unanswered ") << a.value.dump();
  }
};

inline Answer ok(nlohmann::json value) {
  return Answer{true, true, std::move(value)};
}
inline Answer error(nlohmann::json value) {
  return Answer{true, false, std::move(value)};
}
inline bool operator==(const Answer& a, const Answer& b) {
  return a.answered == b.answered && a.success == b.success && a.value == b.value;
}

// Sends `command` with `args` to `plugin` from the web view of window `from`, as the dispatcher
// would, and returns the answer given before it returned.
inline Answer call(vireo::Plugin& plugin, FakeHost& host, std::string_view command, vireo::ArgumentBody args,
                   const std::string& from = "main") {
  // The Answer is shared with the replier, so it outlives this function if the plug-in keeps the
  // replier. A reply that comes after the return is not in the copy handed back.
  auto answer = std::make_shared<Answer>();
  vireo::CommandReplier replier([answer](vireo::CommandReply reply) {
    answer->answered = true;
    if (auto* good = std::get_if<vireo::ReplySuccess>(&reply)) {
      answer->success = true;
      // A text body is parsed as JSON, and parse throws on invalid text. Any other body is bytes,
      // kept as a JSON binary value.
      if (const auto* text = std::get_if<vireo::JsonText>(&good->body)) {
        answer->value = nlohmann::json::parse(text->text);
      } else {
        answer->value = nlohmann::json::binary(std::get<std::vector<std::uint8_t>>(good->body));
      }
    } else {
      answer->value = std::get<vireo::ReplyFailure>(reply).error;
    }
  });
  // A label with no window still gets a source: a fresh identity with id 999, so commands can come
  // from a window the host lacks.
  vireo::Window* window = host.find_window(from);
  vireo::WebviewHandle source =
      window != nullptr
          ? window->webview().handle()
          : std::make_shared<const vireo::WebviewIdentity>(vireo::WebviewIdentity{999, from, from});
  // The full command name, e.g. plug-in "app" and command "version" give "plugin:app|version".
  const std::string name = "plugin:" + std::string(plugin.name()) + "|" + std::string(command);
  vireo::CommandCall call{vireo::CommandMessage{source, {}, name, std::move(args)}, std::move(replier),
                          std::nullopt};
  // A command the plug-in does not handle yields an unanswered Answer, even if the replier was
  // called.
  if (!plugin.handle(command, call, host)) return Answer{};
  return *answer;
}

// Wraps the JSON arguments in an ArgumentBody and forwards to the overload above.
inline Answer call(vireo::Plugin& plugin, FakeHost& host, std::string_view command, nlohmann::json args,
                   const std::string& from = "main") {
  return call(plugin, host, command, vireo::ArgumentBody(std::move(args)), from);
}

}  // namespace fake
