// What the backend gives plug-ins: the windows and their web views, found by label, with the
// properties the window and webview commands read and change; each web view's page channel; the
// resource table; the main loop. The GTK backend implements these interfaces; a plug-in sees nothing
// else of it. Main thread only, like the plug-ins' commands that use them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/page_script.hpp"
#include "core/resource_table.hpp"
#include "vireo/app.hpp"
#include "vireo/window_settings.hpp"

namespace vireo {

// A place and size in physical pixels.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// A monitor as the window commands describe it, in physical pixels.
struct Monitor {
  std::optional<std::string> name;  // the output's name ("HDMI-1"), else its model
  PixelRect area;
  PixelRect work_area;
  int scale_factor = 1;
};

// The page side of a web view: script runs in its top-level document. The backend implements
// run_script; every text native code runs in a page is built in core/page_script.
class PageChannel {
 public:
  virtual ~PageChannel() = default;
  // Runs `script` in the top-level document; its result is not awaited.
  virtual void run_script(const std::string& script) = 0;

  // Calls the page-side callback `callback` with `argument`.
  void run_callback(std::uint32_t callback, const nlohmann::json& argument) {
    run_script(callback_script(callback, argument));
  }
  // Hands the event to the listeners of this page, in order.
  void deliver_event(std::string_view event, const nlohmann::json& payload,
                     std::span<const PageEventListener> listeners) {
    run_script(event_delivery_script(event, payload, listeners));
  }
};

class Webview : public PageChannel {
 public:
  const WebviewIdentity& identity() const { return *handle(); }
  virtual const WebviewHandle& handle() const = 0;
  // Where the web view sits in its window's client area (below a menu bar), physical pixels.
  virtual PixelRect bounds() const = 0;
  virtual bool devtools_enabled() const = 0;
  // Opens the developer tools, or closes them when they are open.
  virtual void toggle_devtools() = 0;
};

// Window properties that commands read as booleans.
enum class WindowQuery {
  Fullscreen,
  Minimized,
  Maximized,
  Focused,
  Decorated,
  Resizable,
  Maximizable,
  Minimizable,
  Closable,
  Visible,
  Enabled,
  AlwaysOnTop,
};

// Window properties that commands set to true or false.
enum class WindowSetting {
  Resizable,
  Decorations,
  Closable,
  Maximizable,
  Minimizable,
  AlwaysOnTop,
  AlwaysOnBottom,
  Fullscreen,
  Enabled,
  Focusable,
  SkipTaskbar,
  VisibleOnAllWorkspaces,
};

enum class WindowAction {
  Show,
  Hide,
  Center,
  Maximize,
  Unmaximize,
  Minimize,
  Unminimize,
  ToggleMaximize,
  Focus,
  RequestUserAttention,
  Close,    // as the title bar's close button does: the window may stay
  Destroy,  // at once
};

class Window {
 public:
  virtual ~Window() = default;
  virtual const std::string& label() const = 0;
  virtual Webview& webview() = 0;

  // Physical pixels per logical pixel.
  virtual int scale_factor() const = 0;
  // The client area (inner) and the frame with the window manager's decorations (outer), physical
  // pixels of the screen. A window not yet shown has its requested size at (0, 0).
  virtual PixelRect inner_rect() const = 0;
  virtual PixelRect outer_rect() const = 0;
  virtual bool is(WindowQuery query) const = 0;
  virtual std::string title() const = 0;
  // The window's own theme if it has one, else the desktop's.
  virtual Theme theme() const = 0;
  virtual std::optional<Monitor> current_monitor() const = 0;
  virtual std::optional<Monitor> primary_monitor() const = 0;
  virtual std::vector<Monitor> monitors() const = 0;
  // The pointer's place in physical pixels of the screen; nothing when the display has no pointer.
  virtual std::optional<std::pair<double, double>> cursor_position() const = 0;

  virtual void set(WindowSetting setting, bool value) = 0;
  virtual void act(WindowAction action) = 0;
  virtual void set_title(const std::string& title) = 0;
  // Size and place in logical pixels.
  virtual void resize(int width, int height) = 0;
  virtual void move(int x, int y) = 0;
};

class PluginHost : public AppHandle {
 public:
  // The open windows, in the order they were made.
  virtual std::vector<Window*> windows() = 0;
  virtual ResourceTable& resources() = 0;
  // Ends the event loop with `code`.
  virtual void quit(int code) = 0;
  // Runs `work` from the main loop once the current call and signal are over. Work that has not run
  // when the host goes is dropped before the plug-ins are destroyed, so `work` may hold a plug-in's
  // `this`.
  virtual void run_later(std::function<void()> work) = 0;

  // The window whose label is `label`, or nothing.
  Window* find_window(std::string_view label);
  // The web view whose label is `label`, or nothing.
  Webview* find_webview(std::string_view label);
  // The web view with this id, or nothing.
  Webview* webview_with_id(std::uint64_t id);
};

}  // namespace vireo
