// The "window" plug-in: reads a window back (geometry in physical pixels, state, title, theme,
// monitors, cursor) and acts on it. Every command takes an optional "label" naming the window; the
// caller's own window is the default.
#include "plugins/window/window_plugin.hpp"

#include <array>
#include <cmath>
#include <utility>

#include "core/platform_support.hpp"
#include "plugins/window/window_target.hpp"

namespace vireo::plugins {
namespace {

using nlohmann::json;

// Passed to TablePlugin as the plug-in's name, which each PluginRequest carries into its argument
// errors.
constexpr std::string_view kPlugin = "window";

// A handler over the target window.
template <class Body>
PluginAnswer with_window(const PluginRequest& request, Body body) {
  // Resolves the optional "label" argument first; an unknown label or a malformed argument ends
  // the command here, without running the body.
  auto window = target_window(request);
  if (!window) return failure(std::move(window).error());
  // The first dereference takes the value out of the result, the second reaches the window itself.
  return body(**window);
}

// {"Logical": {a, b}} or {"Physical": {a, b}}, as logical pixels of `window`.
Result<std::pair<int, int>, CommandError> read_dimensions(const PluginRequest& request, const Window& window,
                                                          std::string_view key, const char* first,
                                                          const char* second) {
  // Takes the raw JSON value under `key`; a lookup error is passed on unchanged.
  auto found = find_argument_value(request.argument(key));
  if (!found) return std::move(found).error();
  const json& value = **found;
  // Built lazily so that every malformed shape reports the same expected form, naming the two keys
  // this caller wants.
  const auto wrong = [&] {
    return wrap_argument_error(request.argument(key), "invalid type: " + describe_json_value(value) +
                                                          ", expected {\"Logical\": {\"" + first + "\", \"" +
                                                          second + "\"}} or {\"Physical\": {...}}");
  };
  // Exactly one key is required, so {} and an object carrying both "Logical" and "Physical" are
  // rejected.
  if (!value.is_object() || value.size() != 1) return wrong();
  const bool physical = value.contains("Physical");
  // With a single key other than "Physical", value("Logical", json()) returns null, which fails
  // the object check below; {"Size": {...}} is therefore rejected as well.
  const json& inner = physical ? value["Physical"] : value.value("Logical", json());
  if (!inner.is_object() || !inner.contains(first) || !inner.contains(second) || !inner[first].is_number() ||
      !inner[second].is_number()) {
    return wrong();
  }
  // Physical input is divided by the window's scale factor to get logical pixels: {"Physical":
  // {"width": 1601, "height": 900}} at factor 2 gives 800.5, which std::round takes away from zero
  // to 801, and 450.
  const double divisor = physical ? window.scale_factor() : 1.0;
  const double a = std::round(inner[first].get<double>() / divisor);
  const double b = std::round(inner[second].get<double>() / divisor);
  // The check runs after rounding; the ±1e6 bound keeps the cast to int in range, and a non-finite
  // result fails before it.
  if (!std::isfinite(a) || !std::isfinite(b) || std::fabs(a) > 1e6 || std::fabs(b) > 1e6) {
    return wrap_argument_error(request.argument(key), "a value out of range");
  }
  return std::pair<int, int>{static_cast<int>(a), static_cast<int>(b)};
}

// An absent monitor answers null. Otherwise the object holds the monitor's name (null when it has
// none), its full area and its work area in physical pixels, and its scale factor.
json monitor_json(const std::optional<Monitor>& monitor) {
  if (!monitor) return json();
  json out;
  out["name"] = monitor->name ? json(*monitor->name) : json();
  out["size"] = physical_size(monitor->area.width, monitor->area.height);
  out["position"] = physical_position(monitor->area.x, monitor->area.y);
  out["workArea"] = {{"position", physical_position(monitor->work_area.x, monitor->work_area.y)},
                     {"size", physical_size(monitor->work_area.width, monitor->work_area.height)}};
  // Stored as a JSON floating-point number rather than an integer, like the window's scale factor.
  out["scaleFactor"] = static_cast<double>(monitor->scale_factor);
  return out;
}

// --- Reading back -----------------------------------------------------------------------------

PluginAnswer get_all_windows(const PluginRequest& request) {
  json labels = json::array();
  // Labels in the host's window order. No label argument is read, so this command does not go
  // through with_window.
  for (const Window* window : request.host.windows()) labels.push_back(window->label());
  return labels;
}

PluginAnswer scale_factor(const PluginRequest& request) {
  return with_window(request, [](Window& window) -> PluginAnswer {
    return json(static_cast<double>(window.scale_factor()));
  });
}

// The client area's (inner_rect) or the frame's (outer_rect) place or size.
template <PixelRect (Window::*Rect)() const>
PluginAnswer position_of(const PluginRequest& request) {
  return with_window(request, [](Window& window) -> PluginAnswer {
    // Calls whichever rectangle getter the template argument names, through the pointer to member.
    const PixelRect r = (window.*Rect)();
    return physical_position(r.x, r.y);
  });
}

// The size counterpart of position_of; the table instantiates both for inner_rect and outer_rect,
// so one template serves each pair of commands.
template <PixelRect (Window::*Rect)() const>
PluginAnswer size_of(const PluginRequest& request) {
  return with_window(request, [](Window& window) -> PluginAnswer {
    const PixelRect r = (window.*Rect)();
    return physical_size(r.width, r.height);
  });
}

// One instantiation per WindowQuery; the table binds each is_* command to its query at compile
// time.
template <WindowQuery Query>
PluginAnswer is_(const PluginRequest& request) {
  return with_window(request, [](Window& window) -> PluginAnswer { return json(window.is(Query)); });
}

PluginAnswer title(const PluginRequest& request) {
  return with_window(request, [](Window& window) -> PluginAnswer { return json(window.title()); });
}

PluginAnswer theme(const PluginRequest& request) {
  return with_window(request,
                     [](Window& window) -> PluginAnswer { return json(setting_name(window.theme())); });
}

PluginAnswer current_monitor(const PluginRequest& request) {
  return with_window(request,
                     [](Window& window) -> PluginAnswer { return monitor_json(window.current_monitor()); });
}

PluginAnswer primary_monitor(const PluginRequest& request) {
  return with_window(request,
                     [](Window& window) -> PluginAnswer { return monitor_json(window.primary_monitor()); });
}

PluginAnswer available_monitors(const PluginRequest& request) {
  return with_window(request, [](Window& window) -> PluginAnswer {
    json list = json::array();
    for (const Monitor& monitor : window.monitors()) list.push_back(monitor_json(monitor));
    return list;
  });
}

// The first monitor whose area holds the physical point.
PluginAnswer monitor_from_point(const PluginRequest& request) {
  // Captures `request` by reference so the body can read "x" and "y". The label is resolved first,
  // so a bad label is reported before bad coordinates.
  return with_window(request, [&](Window& window) -> PluginAnswer {
    auto x = request.read<double>("x");
    if (!x) return failure(std::move(x).error());
    auto y = request.read<double>("y");
    if (!y) return failure(std::move(y).error());
    for (const Monitor& monitor : window.monitors()) {
      const PixelRect& r = monitor.area;
      // Half-open bounds: an area {x 0, y 0, width 1920, height 1080} holds x 1919.5 but not x
      // 1920. When areas overlap, the first in window.monitors() order wins.
      if (*x >= r.x && *y >= r.y && *x < r.x + r.width && *y < r.y + r.height) return monitor_json(monitor);
    }
    // A point outside every monitor answers null, not an error.
    return json();
  });
}

PluginAnswer cursor_position(const PluginRequest& request) {
  return with_window(request, [](Window& window) -> PluginAnswer {
    const auto position = window.cursor_position();
    // A missing pointer is a failure, unlike a missing monitor, which answers null.
    if (!position) return failure("this display has no pointer");
    return json{{"x", position->first}, {"y", position->second}};
  });
}

// Fails on this platform without reading any argument, not even "label".
PluginAnswer activity_name(const PluginRequest& request) {
  return failure(not_on_this_platform_text(
      request.command, "a window belongs to an Android activity only on Android, and Linux has none"));
}

PluginAnswer scene_identifier(const PluginRequest& request) {
  return failure(not_on_this_platform_text(request.command,
                                           "a window belongs to a scene only on iOS, and Linux has none"));
}

// --- Acting on the window ---------------------------------------------------------------------

// The title bar's toggle: does nothing to a window that may not be resized or maximized.
PluginAnswer internal_toggle_maximize(const PluginRequest& request) {
  return with_window(request, [](Window& window) -> PluginAnswer {
    // Both conditions must hold. When they don't, the call still answers null, the same answer as
    // when it acts.
    if (window.is(WindowQuery::Resizable) && window.is(WindowQuery::Maximizable)) {
      window.act(WindowAction::ToggleMaximize);
    }
    return json();
  });
}

// Acts at once, before the answer is sent; in the table only close and destroy go through
// after_answer instead.
template <WindowAction Action>
PluginAnswer act(const PluginRequest& request) {
  return with_window(request, [](Window& window) -> PluginAnswer {
    window.act(Action);
    return json();
  });
}

// Closing and destroying wait until the current call has been answered: a window takes its web view,
// and with it the request being answered, when it goes.
template <WindowAction Action>
PluginAnswer after_answer(const PluginRequest& request) {
  return with_window(request, [&](Window& window) -> PluginAnswer {
    // The deferred task keeps the label rather than the Window reference and looks the window up
    // again. A window that is gone by then is skipped instead of being reached through a dangling
    // reference.
    request.host.run_later([&host = request.host, label = window.label()] {
      if (Window* target = host.find_window(label)) target->act(Action);
    });
    return json();
  });
}

template <WindowSetting Setting>
PluginAnswer set_(const PluginRequest& request) {
  // The bool is read only after the window is found, so an unknown label is reported before a bad
  // value.
  return with_window(request, [&](Window& window) -> PluginAnswer {
    auto value = request.read<bool>("value");
    if (!value) return failure(std::move(value).error());
    window.set(Setting, *value);
    return json();
  });
}

PluginAnswer set_title(const PluginRequest& request) {
  return with_window(request, [&](Window& window) -> PluginAnswer {
    auto value = request.read<std::string>("value");
    if (!value) return failure(std::move(value).error());
    window.set_title(*value);
    return json();
  });
}

PluginAnswer set_size(const PluginRequest& request) {
  return with_window(request, [&](Window& window) -> PluginAnswer {
    auto size = read_dimensions(request, window, "value", "width", "height");
    if (!size) return failure(std::move(size).error());
    // Checked after conversion to logical pixels: {"Physical": {"width": 1, "height": 1}} at scale
    // 3 rounds to 0 and is refused here.
    if (size->first <= 0 || size->second <= 0) {
      return failure(wrap_argument_error(request.argument("value"), "a size must be positive"));
    }
    window.resize(size->first, size->second);
    return json();
  });
}

PluginAnswer set_position(const PluginRequest& request) {
  return with_window(request, [&](Window& window) -> PluginAnswer {
    auto position = read_dimensions(request, window, "value", "x", "y");
    if (!position) return failure(std::move(position).error());
    // Unlike a size, a position may be zero or negative, so read_dimensions' range check is the
    // only bound.
    window.move(position->first, position->second);
    return json();
  });
}

using Command = CommandEntry<PluginHandler>;
using Q = WindowQuery;
using A = WindowAction;
using S = WindowSetting;

// answer_from_table scans these entries in order and runs the first whose name matches the
// command. A name missing from the table leaves the call unanswered by this plug-in.
constexpr std::array kCommands{
    Command{"get_all_windows", get_all_windows},
    Command{"scale_factor", scale_factor},
    Command{"inner_position", position_of<&Window::inner_rect>},
    Command{"outer_position", position_of<&Window::outer_rect>},
    Command{"inner_size", size_of<&Window::inner_rect>},
    Command{"outer_size", size_of<&Window::outer_rect>},
    Command{"is_fullscreen", is_<Q::Fullscreen>},
    Command{"is_minimized", is_<Q::Minimized>},
    Command{"is_maximized", is_<Q::Maximized>},
    Command{"is_focused", is_<Q::Focused>},
    Command{"is_decorated", is_<Q::Decorated>},
    Command{"is_resizable", is_<Q::Resizable>},
    Command{"is_maximizable", is_<Q::Maximizable>},
    Command{"is_minimizable", is_<Q::Minimizable>},
    Command{"is_closable", is_<Q::Closable>},
    Command{"is_visible", is_<Q::Visible>},
    Command{"is_enabled", is_<Q::Enabled>},
    Command{"title", title},
    Command{"current_monitor", current_monitor},
    Command{"primary_monitor", primary_monitor},
    Command{"monitor_from_point", monitor_from_point},
    Command{"available_monitors", available_monitors},
    Command{"cursor_position", cursor_position},
    Command{"theme", theme},
    Command{"is_always_on_top", is_<Q::AlwaysOnTop>},
    Command{"activity_name", activity_name},
    Command{"scene_identifier", scene_identifier},
    Command{"internal_toggle_maximize", internal_toggle_maximize},
    // Not in the default set: pages get them only when a capability grants them.
    Command{"close", after_answer<A::Close>},
    Command{"destroy", after_answer<A::Destroy>},
    Command{"show", act<A::Show>},
    Command{"hide", act<A::Hide>},
    Command{"center", act<A::Center>},
    Command{"maximize", act<A::Maximize>},
    Command{"unmaximize", act<A::Unmaximize>},
    Command{"minimize", act<A::Minimize>},
    Command{"unminimize", act<A::Unminimize>},
    Command{"toggle_maximize", act<A::ToggleMaximize>},
    Command{"set_focus", act<A::Focus>},
    Command{"request_user_attention", act<A::RequestUserAttention>},
    Command{"set_title", set_title},
    Command{"set_size", set_size},
    Command{"set_position", set_position},
    Command{"set_resizable", set_<S::Resizable>},
    Command{"set_decorations", set_<S::Decorations>},
    Command{"set_closable", set_<S::Closable>},
    Command{"set_maximizable", set_<S::Maximizable>},
    Command{"set_minimizable", set_<S::Minimizable>},
    Command{"set_always_on_top", set_<S::AlwaysOnTop>},
    Command{"set_always_on_bottom", set_<S::AlwaysOnBottom>},
    Command{"set_fullscreen", set_<S::Fullscreen>},
    Command{"set_enabled", set_<S::Enabled>},
    Command{"set_focusable", set_<S::Focusable>},
    Command{"set_skip_taskbar", set_<S::SkipTaskbar>},
    Command{"set_visible_on_all_workspaces", set_<S::VisibleOnAllWorkspaces>},
};

}  // namespace

// TablePlugin keeps only views of kPlugin and kCommands; both are namespace-scope constants with
// static storage, so they outlive it.
std::unique_ptr<Plugin> make_window_plugin() {
  return std::make_unique<TablePlugin>(kPlugin, kCommands);
}

}  // namespace vireo::plugins
