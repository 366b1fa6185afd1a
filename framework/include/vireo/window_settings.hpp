// The settings of one window, as the window-settings reader defines them. Sizes and positions are
// logical pixels.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "vireo/result.hpp"
#include "vireo/setting_names.hpp"
#include "vireo/url.hpp"

namespace vireo {

// Where a window starts: an external address, or a path of the application's own origin.
struct WindowUrl {
  enum class Kind { External, App };
  Kind kind = Kind::App;
  std::string value = "index.html";  // the address text, or the path
  friend bool operator==(const WindowUrl&, const WindowUrl&) = default;
};

enum class Theme { Light, Dark };
enum class TitleBarStyle { Visible, Transparent, Overlay };
enum class ScrollBarStyle { Default, FluentOverlay };
enum class BackgroundThrottling { Disabled, Suspend, Throttle };

template <>
struct SettingNames<Theme> {
  static constexpr std::pair<std::string_view, Theme> kAll[] = {{"light", Theme::Light},
                                                                {"dark", Theme::Dark}};
};
template <>
struct SettingNames<TitleBarStyle> {
  static constexpr std::pair<std::string_view, TitleBarStyle> kAll[] = {
      {"Visible", TitleBarStyle::Visible},
      {"Transparent", TitleBarStyle::Transparent},
      {"Overlay", TitleBarStyle::Overlay}};
};
template <>
struct SettingNames<ScrollBarStyle> {
  static constexpr std::pair<std::string_view, ScrollBarStyle> kAll[] = {
      {"default", ScrollBarStyle::Default}, {"fluentOverlay", ScrollBarStyle::FluentOverlay}};
};
template <>
struct SettingNames<BackgroundThrottling> {
  static constexpr std::pair<std::string_view, BackgroundThrottling> kAll[] = {
      {"disabled", BackgroundThrottling::Disabled},
      {"suspend", BackgroundThrottling::Suspend},
      {"throttle", BackgroundThrottling::Throttle}};
};

struct Position {
  double x = 0;
  double y = 0;
  friend bool operator==(const Position&, const Position&) = default;
};

struct Color {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Color&, const Color&) = default;
};

// "preventOverflow": a switch, or a margin kept free at the screen's edges.
struct PreventOverflowMargin {
  double width = 0;
  double height = 0;
  friend bool operator==(const PreventOverflowMargin&, const PreventOverflowMargin&) = default;
};
using PreventOverflow = std::variant<bool, PreventOverflowMargin>;

struct WindowEffects {
  std::vector<std::string> effects;
  std::optional<std::string> state;
  std::optional<double> radius;
  std::optional<Color> color;
  friend bool operator==(const WindowEffects&, const WindowEffects&) = default;
};

struct WindowSettings {
  std::string label = "main";
  bool create = true;
  WindowUrl url;
  std::optional<std::string> user_agent;
  bool drag_drop_enabled = true;
  bool center = false;
  std::optional<double> x;
  std::optional<double> y;
  double width = 800;
  double height = 600;
  std::optional<double> min_width;
  std::optional<double> min_height;
  std::optional<double> max_width;
  std::optional<double> max_height;
  std::optional<PreventOverflow> prevent_overflow;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  std::string title = "Vireo App";
  bool fullscreen = false;
  bool focus = true;
  bool focusable = true;
  bool transparent = false;
  bool maximized = false;
  bool visible = true;
  bool decorations = true;
  bool always_on_bottom = false;
  bool always_on_top = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool skip_taskbar = false;
  std::optional<std::string> window_classname;
  bool no_redirection_bitmap = false;
  std::optional<Theme> theme;
  TitleBarStyle title_bar_style = TitleBarStyle::Visible;
  std::optional<Position> traffic_light_position;
  bool hidden_title = false;
  bool accept_first_mouse = false;
  std::optional<std::string> tabbing_identifier;
  std::optional<std::string> additional_browser_args;
  bool shadow = true;
  std::optional<WindowEffects> window_effects;
  bool incognito = false;
  std::optional<std::string> parent;
  std::optional<Url> proxy_url;
  bool zoom_hotkeys_enabled = false;
  bool browser_extensions_enabled = false;
  bool use_https_scheme = false;
  std::optional<bool> devtools;
  std::optional<Color> background_color;
  std::optional<BackgroundThrottling> background_throttling;
  bool javascript_disabled = false;
  bool allow_link_preview = true;
  bool disable_input_accessory_view = false;
  std::optional<std::string> data_directory;
  std::optional<std::array<std::uint8_t, 16>> data_store_identifier;
  ScrollBarStyle scroll_bar_style = ScrollBarStyle::Default;
  bool limit_navigations_to_app_bound_domains = false;
  std::optional<std::string> activity_name;
  std::optional<std::string> created_by_activity_name;
  std::optional<std::string> requested_by_scene_identifier;
  bool general_autofill_enabled = true;

  friend bool operator==(const WindowSettings&, const WindowSettings&) = default;
};

// Reads a JSON object into WindowSettings; settings that the object leaves out keep their defaults.
// Every setting is accepted under its key and, where it has one, its second (lower case, hyphenated)
// form. An unknown key, a key given twice in either form, or a value of the wrong type is an error
// that names the key. `json_text` is the object's source text, needed to see duplicate keys (a parsed
// JSON value has already dropped them).
//
// Value forms beyond JSON's own: "url" is an external address when it parses as an absolute address,
// else a path of the application's own origin; "proxyUrl" must parse as an absolute address; "theme"
// is "light" or "dark"; "titleBarStyle" "Visible", "Transparent" or "Overlay"; "backgroundThrottling"
// "disabled", "suspend" or "throttle"; "scrollBarStyle" "default" or "fluentOverlay"; a colour is
// "#rrggbb", "#rrggbbaa" or [r, g, b] / [r, g, b, a] with numbers 0..255 (alpha defaults to 255);
// "preventOverflow" is a boolean or {"width", "height"}; "trafficLightPosition" is {"x", "y"};
// "windowEffects" is {"effects": [names], "state", "radius", "color"} with the last three optional;
// "dataStoreIdentifier" is an array of 16 numbers 0..255. Optional settings also accept null.
Result<WindowSettings> read_window_settings(std::string_view json_text);

}  // namespace vireo
