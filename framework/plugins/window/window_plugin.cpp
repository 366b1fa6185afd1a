// The "window" plug-in: reads a window back (geometry in physical pixels, state, title, theme,
// monitors, cursor) and acts on it. Every command takes an optional "label" naming the window; the
// caller's own window is the default.
#include <array>
#include <cmath>
#include <memory>
#include <utility>

#include "builtin/builtin_plugins.hpp"
#include "vireo/platform_support.hpp"
#include "window/window_lookup.hpp"
#include "window/window_queries.hpp"

namespace vireo::plugins {
namespace {

using nlohmann::json;

constexpr std::string_view kPlugin = "window";

// Runs `work` on the target window once the current call has been answered: closing a window
// destroys its web view, and with it the request being answered.
template <class Work>
void after_answer(Application::State& app, std::string label, Work work) {
  struct Deferred {
    Application::State* app;
    std::string label;
    Work work;
  };
  // The idle source owns the record and frees it when it is removed.
  auto deferred = std::make_unique<Deferred>(Deferred{&app, std::move(label), std::move(work)});
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer data) -> gboolean {
        auto* d = static_cast<Deferred*>(data);
        if (auto* host = find_window(*d->app, d->label)) d->work(*host);
        return G_SOURCE_REMOVE;
      },
      deferred.release(),
      [](gpointer data) { std::unique_ptr<Deferred>(static_cast<Deferred*>(data)).reset(); });
}

// A handler over the target window.
template <class Body>
PluginAnswer with_window(const PluginRequest& request, Body body) {
  auto host = target_window(request);
  if (!host) return failure(std::move(host).error());
  return body(**host);
}

bool state_has(gtk::WindowHost& host, GdkWindowState bit) {
  return (window_state(host.window()) & bit) != 0;
}

bool is_maximized(gtk::WindowHost& host) {
  return gtk_window_is_maximized(host.window()) != FALSE;
}

// {"Logical": {a, b}} or {"Physical": {a, b}}, as logical pixels of `host`'s window.
Result<std::pair<int, int>, CommandError> read_dimensions(const PluginRequest& request, gtk::WindowHost& host,
                                                          std::string_view key, const char* first,
                                                          const char* second) {
  auto found = find_argument_value(request.argument(key));
  if (!found) return std::move(found).error();
  const json& value = **found;
  const auto wrong = [&] {
    return wrap_argument_error(request.argument(key), "invalid type: " + describe_json_value(value) +
                                                          ", expected {\"Logical\": {\"" + first + "\", \"" +
                                                          second + "\"}} or {\"Physical\": {...}}");
  };
  if (!value.is_object() || value.size() != 1) return wrong();
  const bool physical = value.contains("Physical");
  const json& inner = physical ? value["Physical"] : value.value("Logical", json());
  if (!inner.is_object() || !inner.contains(first) || !inner.contains(second) || !inner[first].is_number() ||
      !inner[second].is_number()) {
    return wrong();
  }
  const double divisor = physical ? scale_factor_of(GTK_WIDGET(host.window())) : 1.0;
  const double a = std::round(inner[first].get<double>() / divisor);
  const double b = std::round(inner[second].get<double>() / divisor);
  if (!std::isfinite(a) || !std::isfinite(b) || std::fabs(a) > 1e6 || std::fabs(b) > 1e6) {
    return wrap_argument_error(request.argument(key), "a value out of range");
  }
  return std::pair<int, int>{static_cast<int>(a), static_cast<int>(b)};
}

// The boolean argument "value" applied to the target window.
template <class Apply>
PluginAnswer set_flag(const PluginRequest& request, Apply apply) {
  return with_window(request, [&](gtk::WindowHost& host) -> PluginAnswer {
    auto value = request.read<bool>("value");
    if (!value) return failure(std::move(value).error());
    apply(host, *value);
    return json();
  });
}

// --- Reading back -----------------------------------------------------------------------------

PluginAnswer get_all_windows(const PluginRequest& request) {
  json labels = json::array();
  for (const auto& host : request.app.windows) labels.push_back(host->label());
  return labels;
}

PluginAnswer scale_factor(const PluginRequest& request) {
  return with_window(request, [](gtk::WindowHost& host) -> PluginAnswer {
    return json(static_cast<double>(scale_factor_of(GTK_WIDGET(host.window()))));
  });
}

// The client area's (inner_rect) or the frame's (outer_rect) place or size.
template <PixelRect (*Rect)(GtkWindow*)>
PluginAnswer position_of(const PluginRequest& request) {
  return with_window(request, [](gtk::WindowHost& host) -> PluginAnswer {
    const PixelRect r = Rect(host.window());
    return physical_position(r.x, r.y);
  });
}

template <PixelRect (*Rect)(GtkWindow*)>
PluginAnswer size_of(const PluginRequest& request) {
  return with_window(request, [](gtk::WindowHost& host) -> PluginAnswer {
    const PixelRect r = Rect(host.window());
    return physical_size(r.width, r.height);
  });
}

template <bool (*Test)(gtk::WindowHost&)>
PluginAnswer is_(const PluginRequest& request) {
  return with_window(request, [](gtk::WindowHost& host) -> PluginAnswer { return json(Test(host)); });
}

bool fullscreen_test(gtk::WindowHost& h) {
  return state_has(h, GDK_WINDOW_STATE_FULLSCREEN);
}
bool minimized_test(gtk::WindowHost& h) {
  return state_has(h, GDK_WINDOW_STATE_ICONIFIED);
}
bool maximized_test(gtk::WindowHost& h) {
  return is_maximized(h);
}
bool focused_test(gtk::WindowHost& h) {
  return gtk_window_is_active(h.window()) != FALSE;
}
bool decorated_test(gtk::WindowHost& h) {
  return gtk_window_get_decorated(h.window()) != FALSE;
}
bool resizable_test(gtk::WindowHost& h) {
  return gtk_window_get_resizable(h.window()) != FALSE;
}
bool maximizable_test(gtk::WindowHost& h) {
  return h.flags().maximizable;
}
bool minimizable_test(gtk::WindowHost& h) {
  return h.flags().minimizable;
}
bool closable_test(gtk::WindowHost& h) {
  return gtk_window_get_deletable(h.window()) != FALSE;
}
bool visible_test(gtk::WindowHost& h) {
  return gtk_widget_get_visible(GTK_WIDGET(h.window())) != FALSE;
}
bool enabled_test(gtk::WindowHost& h) {
  return gtk_widget_get_sensitive(GTK_WIDGET(h.window())) != FALSE;
}
bool always_on_top_test(gtk::WindowHost& h) {
  return h.flags().always_on_top;
}

PluginAnswer title(const PluginRequest& request) {
  return with_window(request, [](gtk::WindowHost& host) -> PluginAnswer {
    const char* text = gtk_window_get_title(host.window());
    return json(text == nullptr ? "" : text);
  });
}

PluginAnswer theme(const PluginRequest& request) {
  return with_window(request, [](gtk::WindowHost& host) -> PluginAnswer { return json(window_theme(host)); });
}

GdkDisplay* display_of(gtk::WindowHost& host) {
  return gtk_widget_get_display(GTK_WIDGET(host.window()));
}

PluginAnswer current_monitor(const PluginRequest& request) {
  return with_window(request, [](gtk::WindowHost& host) -> PluginAnswer {
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(host.window()));
    if (gdk_window == nullptr) return json();
    GdkMonitor* monitor = gdk_display_get_monitor_at_window(display_of(host), gdk_window);
    return monitor == nullptr ? json() : monitor_json(monitor);
  });
}

PluginAnswer primary_monitor(const PluginRequest& request) {
  return with_window(request, [](gtk::WindowHost& host) -> PluginAnswer {
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display_of(host));
    return monitor == nullptr ? json() : monitor_json(monitor);
  });
}

PluginAnswer available_monitors(const PluginRequest& request) {
  return with_window(request, [](gtk::WindowHost& host) -> PluginAnswer {
    GdkDisplay* display = display_of(host);
    json list = json::array();
    for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
      list.push_back(monitor_json(gdk_display_get_monitor(display, i)));
    }
    return list;
  });
}

PluginAnswer monitor_from_point(const PluginRequest& request) {
  return with_window(request, [&](gtk::WindowHost& host) -> PluginAnswer {
    auto x = request.read<double>("x");
    if (!x) return failure(std::move(x).error());
    auto y = request.read<double>("y");
    if (!y) return failure(std::move(y).error());
    GdkMonitor* monitor = monitor_at_physical_point(display_of(host), *x, *y);
    return monitor == nullptr ? json() : monitor_json(monitor);
  });
}

PluginAnswer cursor_position(const PluginRequest& request) {
  return with_window(request, [](gtk::WindowHost& host) -> PluginAnswer {
    GdkSeat* seat = gdk_display_get_default_seat(display_of(host));
    GdkDevice* pointer = seat == nullptr ? nullptr : gdk_seat_get_pointer(seat);
    if (pointer == nullptr) return failure("this display has no pointer");
    double x = 0, y = 0;
    gdk_device_get_position_double(pointer, nullptr, &x, &y);
    const double scale = scale_factor_of(GTK_WIDGET(host.window()));
    return json{{"x", x * scale}, {"y", y * scale}};
  });
}

PluginAnswer activity_name(const PluginRequest& request) {
  return failure(not_on_this_platform_text(
      request.command, "a window belongs to an Android activity only on Android, and Linux has none"));
}

PluginAnswer scene_identifier(const PluginRequest& request) {
  return failure(not_on_this_platform_text(request.command,
                                           "a window belongs to a scene only on iOS, and Linux has none"));
}

// --- Acting on the window ---------------------------------------------------------------------

void toggle_maximized(gtk::WindowHost& host) {
  if (is_maximized(host)) {
    gtk_window_unmaximize(host.window());
  } else {
    gtk_window_maximize(host.window());
  }
}

// The title bar's toggle: does nothing to a window that may not be resized or maximized.
PluginAnswer internal_toggle_maximize(const PluginRequest& request) {
  return with_window(request, [](gtk::WindowHost& host) -> PluginAnswer {
    if (gtk_window_get_resizable(host.window()) && host.flags().maximizable) toggle_maximized(host);
    return json();
  });
}

template <void (*Act)(gtk::WindowHost&)>
PluginAnswer act(const PluginRequest& request) {
  return with_window(request, [](gtk::WindowHost& host) -> PluginAnswer {
    Act(host);
    return json();
  });
}

void maximize_act(gtk::WindowHost& h) {
  gtk_window_maximize(h.window());
}
void unmaximize_act(gtk::WindowHost& h) {
  gtk_window_unmaximize(h.window());
}
void minimize_act(gtk::WindowHost& h) {
  gtk_window_iconify(h.window());
}
void unminimize_act(gtk::WindowHost& h) {
  gtk_window_deiconify(h.window());
}
void show_act(gtk::WindowHost& h) {
  gtk_widget_show(GTK_WIDGET(h.window()));
}
void hide_act(gtk::WindowHost& h) {
  gtk_widget_hide(GTK_WIDGET(h.window()));
}
void focus_act(gtk::WindowHost& h) {
  gtk_window_present(h.window());
}
void attention_act(gtk::WindowHost& h) {
  gtk_window_set_urgency_hint(h.window(), TRUE);
}
void center_act(gtk::WindowHost& h) {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(h.window()));
  GdkDisplay* display = display_of(h);
  GdkMonitor* monitor = gdk_window != nullptr ? gdk_display_get_monitor_at_window(display, gdk_window)
                                              : gdk_display_get_primary_monitor(display);
  if (monitor == nullptr) return;
  GdkRectangle work{};
  gdk_monitor_get_workarea(monitor, &work);
  int width = 0, height = 0;
  gtk_window_get_size(h.window(), &width, &height);
  gtk_window_move(h.window(), work.x + (work.width - width) / 2, work.y + (work.height - height) / 2);
}

PluginAnswer close(const PluginRequest& request) {
  return with_window(request, [&](gtk::WindowHost& host) -> PluginAnswer {
    after_answer(request.app, host.label(), [](gtk::WindowHost& h) { gtk_window_close(h.window()); });
    return json();
  });
}

PluginAnswer destroy(const PluginRequest& request) {
  return with_window(request, [&](gtk::WindowHost& host) -> PluginAnswer {
    after_answer(request.app, host.label(),
                 [](gtk::WindowHost& h) { gtk_widget_destroy(GTK_WIDGET(h.window())); });
    return json();
  });
}

PluginAnswer set_title(const PluginRequest& request) {
  return with_window(request, [&](gtk::WindowHost& host) -> PluginAnswer {
    auto value = request.read<std::string>("value");
    if (!value) return failure(std::move(value).error());
    gtk_window_set_title(host.window(), value->c_str());
    return json();
  });
}

PluginAnswer set_size(const PluginRequest& request) {
  return with_window(request, [&](gtk::WindowHost& host) -> PluginAnswer {
    auto size = read_dimensions(request, host, "value", "width", "height");
    if (!size) return failure(std::move(size).error());
    if (size->first <= 0 || size->second <= 0) {
      return failure(wrap_argument_error(request.argument("value"), "a size must be positive"));
    }
    gtk_window_resize(host.window(), size->first, size->second);
    return json();
  });
}

PluginAnswer set_position(const PluginRequest& request) {
  return with_window(request, [&](gtk::WindowHost& host) -> PluginAnswer {
    auto position = read_dimensions(request, host, "value", "x", "y");
    if (!position) return failure(std::move(position).error());
    gtk_window_move(host.window(), position->first, position->second);
    return json();
  });
}

PluginAnswer set_resizable(const PluginRequest& r) {
  return set_flag(r, [](gtk::WindowHost& h, bool v) { gtk_window_set_resizable(h.window(), v); });
}
PluginAnswer set_decorations(const PluginRequest& r) {
  return set_flag(r, [](gtk::WindowHost& h, bool v) { gtk_window_set_decorated(h.window(), v); });
}
PluginAnswer set_closable(const PluginRequest& r) {
  return set_flag(r, [](gtk::WindowHost& h, bool v) {
    gtk_window_set_deletable(h.window(), v);
    gtk::apply_window_functions(h.window(), h.flags());
  });
}
PluginAnswer set_maximizable(const PluginRequest& r) {
  return set_flag(r, [](gtk::WindowHost& h, bool v) {
    h.flags().maximizable = v;
    gtk::apply_window_functions(h.window(), h.flags());
  });
}
PluginAnswer set_minimizable(const PluginRequest& r) {
  return set_flag(r, [](gtk::WindowHost& h, bool v) {
    h.flags().minimizable = v;
    gtk::apply_window_functions(h.window(), h.flags());
  });
}
PluginAnswer set_always_on_top(const PluginRequest& r) {
  return set_flag(r, [](gtk::WindowHost& h, bool v) {
    h.flags().always_on_top = v;
    gtk_window_set_keep_above(h.window(), v);
  });
}
PluginAnswer set_always_on_bottom(const PluginRequest& r) {
  return set_flag(r, [](gtk::WindowHost& h, bool v) {
    h.flags().always_on_bottom = v;
    gtk_window_set_keep_below(h.window(), v);
  });
}
PluginAnswer set_fullscreen(const PluginRequest& r) {
  return set_flag(r, [](gtk::WindowHost& h, bool v) {
    if (v) {
      gtk_window_fullscreen(h.window());
    } else {
      gtk_window_unfullscreen(h.window());
    }
  });
}
PluginAnswer set_enabled(const PluginRequest& r) {
  return set_flag(r, [](gtk::WindowHost& h, bool v) { gtk_widget_set_sensitive(GTK_WIDGET(h.window()), v); });
}
PluginAnswer set_focusable(const PluginRequest& r) {
  return set_flag(r, [](gtk::WindowHost& h, bool v) { gtk_window_set_accept_focus(h.window(), v); });
}
PluginAnswer set_skip_taskbar(const PluginRequest& r) {
  return set_flag(r, [](gtk::WindowHost& h, bool v) {
    gtk_window_set_skip_taskbar_hint(h.window(), v);
    gtk_window_set_skip_pager_hint(h.window(), v);
  });
}
PluginAnswer set_visible_on_all_workspaces(const PluginRequest& r) {
  return set_flag(r, [](gtk::WindowHost& h, bool v) {
    if (v) {
      gtk_window_stick(h.window());
    } else {
      gtk_window_unstick(h.window());
    }
  });
}

using Command = CommandEntry<PluginHandler>;

constexpr std::array kCommands{
    Command{"get_all_windows", get_all_windows},
    Command{"scale_factor", scale_factor},
    Command{"inner_position", position_of<inner_rect>},
    Command{"outer_position", position_of<outer_rect>},
    Command{"inner_size", size_of<inner_rect>},
    Command{"outer_size", size_of<outer_rect>},
    Command{"is_fullscreen", is_<fullscreen_test>},
    Command{"is_minimized", is_<minimized_test>},
    Command{"is_maximized", is_<maximized_test>},
    Command{"is_focused", is_<focused_test>},
    Command{"is_decorated", is_<decorated_test>},
    Command{"is_resizable", is_<resizable_test>},
    Command{"is_maximizable", is_<maximizable_test>},
    Command{"is_minimizable", is_<minimizable_test>},
    Command{"is_closable", is_<closable_test>},
    Command{"is_visible", is_<visible_test>},
    Command{"is_enabled", is_<enabled_test>},
    Command{"title", title},
    Command{"current_monitor", current_monitor},
    Command{"primary_monitor", primary_monitor},
    Command{"monitor_from_point", monitor_from_point},
    Command{"available_monitors", available_monitors},
    Command{"cursor_position", cursor_position},
    Command{"theme", theme},
    Command{"is_always_on_top", is_<always_on_top_test>},
    Command{"activity_name", activity_name},
    Command{"scene_identifier", scene_identifier},
    Command{"internal_toggle_maximize", internal_toggle_maximize},
    // Not in the default set: pages get them only when a capability grants them.
    Command{"close", close},
    Command{"destroy", destroy},
    Command{"show", act<show_act>},
    Command{"hide", act<hide_act>},
    Command{"center", act<center_act>},
    Command{"maximize", act<maximize_act>},
    Command{"unmaximize", act<unmaximize_act>},
    Command{"minimize", act<minimize_act>},
    Command{"unminimize", act<unminimize_act>},
    Command{"toggle_maximize", act<toggle_maximized>},
    Command{"set_focus", act<focus_act>},
    Command{"request_user_attention", act<attention_act>},
    Command{"set_title", set_title},
    Command{"set_size", set_size},
    Command{"set_position", set_position},
    Command{"set_resizable", set_resizable},
    Command{"set_decorations", set_decorations},
    Command{"set_closable", set_closable},
    Command{"set_maximizable", set_maximizable},
    Command{"set_minimizable", set_minimizable},
    Command{"set_always_on_top", set_always_on_top},
    Command{"set_always_on_bottom", set_always_on_bottom},
    Command{"set_fullscreen", set_fullscreen},
    Command{"set_enabled", set_enabled},
    Command{"set_focusable", set_focusable},
    Command{"set_skip_taskbar", set_skip_taskbar},
    Command{"set_visible_on_all_workspaces", set_visible_on_all_workspaces},
};

}  // namespace

std::unique_ptr<Plugin> make_window_plugin() {
  return std::make_unique<TablePlugin>(kPlugin, kCommands);
}

}  // namespace vireo::plugins
