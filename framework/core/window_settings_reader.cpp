// The window-settings reader: a JSON object to WindowSettings, one table entry per setting.
#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "vireo/window_settings.hpp"

namespace vireo {
namespace {

using nlohmann::json;

// The reason a value was refused, before the reader puts the key in front of it.
struct Problem {
  // The bare refusal, such as "expected a number, found string"; member() puts "`name`: " in front
  // of it and read_window_settings adds "invalid value for `key`: " before that.
  std::string why;
};
template <class T>
using Read = Result<T, Problem>;

// An empty marker that chooses the read_as overload by target type, since overloads cannot differ
// by return type alone.
template <class T>
struct Tag {};

std::string type_name(const json& value) {
  return value.is_number() ? "number" : value.type_name();
}

// Builds the common refusal text, for example expected("a boolean", 3) gives "expected a boolean,
// found number".
Problem expected(std::string_view what, const json& value) {
  return {"expected " + std::string(what) + ", found " + type_name(value)};
}

// Scalars.

Read<bool> read_as(const json& value, Tag<bool>) {
  if (!value.is_boolean()) return expected("a boolean", value);
  return value.get<bool>();
}

Read<double> read_as(const json& value, Tag<double>) {
  if (!value.is_number()) return expected("a number", value);
  return value.get<double>();
}

Read<std::string> read_as(const json& value, Tag<std::string>) {
  if (!value.is_string()) return expected("a string", value);
  return value.get<std::string>();
}

Read<std::uint8_t> read_as(const json& value, Tag<std::uint8_t>) {
  if (!value.is_number_integer()) return expected("an integer from 0 to 255", value);
  // Unsigned JSON integers are compared as uint64, so a huge value is not forced into int64;
  // signed ones are checked at both ends. So 300 and -1 are refused with their dumped text, and
  // 1.5 already fails the integer test above.
  if (value.is_number_unsigned() ? value.get<std::uint64_t>() > 255
                                 : value.get<std::int64_t>() < 0 || value.get<std::int64_t>() > 255) {
    return Problem{"expected an integer from 0 to 255, found " + value.dump()};
  }
  // Reached only when the value is within 0 to 255, so reading it as int64 and narrowing loses
  // nothing.
  return static_cast<std::uint8_t>(value.get<std::int64_t>());
}

template <class T>
Read<std::optional<T>> read_as(const json& value, Tag<std::optional<T>>) {
  // An explicit null gives an empty optional, just as a missing member does in member(); any other
  // value must pass T's own reader.
  if (value.is_null()) return std::optional<T>();
  auto inner = read_as(value, Tag<T>{});
  if (!inner) return std::move(inner).error();
  return std::optional<T>(std::move(inner).value());
}

// Addresses.

Read<WindowUrl> read_as(const json& value, Tag<WindowUrl>) {
  if (!value.is_string()) return expected("an address or a path", value);
  const auto& text = value.get_ref<const std::string&>();
  // Any string Url::parse accepts becomes an external address, stored as the parsed text; every
  // other string is kept unchanged as an App path, with no further check.
  if (auto url = Url::parse(text)) return WindowUrl{WindowUrl::Kind::External, url->text};
  return WindowUrl{WindowUrl::Kind::App, text};
}

Read<Url> read_as(const json& value, Tag<Url>) {
  if (!value.is_string()) return expected("an address", value);
  auto url = Url::parse(value.get_ref<const std::string&>());
  // Unlike the WindowUrl reader, a string that does not parse is refused here, with the parser's
  // own debug text.
  if (!url) return Problem{"not an absolute address: " + url.error().debug};
  return std::move(url).value();
}

// Named values (SettingNames in vireo/window_settings.hpp).

template <class E>
requires std::is_enum_v<E> Read<E> read_as(const json& value, Tag<E>) {
  std::string choices;
  // Matching is exact and case-sensitive against each name in SettingNames<E>::kAll; a non-string
  // never matches. The loop also gathers every name, so with names a and b a miss reads `expected
  // one of "a", "b", found 3`.
  for (const auto& [name, named] : SettingNames<E>::kAll) {
    if (value.is_string() && value.get_ref<const std::string&>() == name) return named;
    choices += (choices.empty() ? "\"" : ", \"") + std::string(name) + "\"";
  }
  return Problem{"expected one of " + choices + ", found " + value.dump()};
}

// Objects: every member must be known; required members must be present.

Read<Unit> check_members(const json& value, std::initializer_list<std::string_view> known) {
  // Only refuses keys outside `known`; whether the required ones are present is left to member().
  if (!value.is_object()) return expected("an object", value);
  for (const auto& [key, member] : value.items()) {
    if (std::find(known.begin(), known.end(), key) == known.end())
      return Problem{"unknown field `" + key + "`"};
  }
  return Unit{};
}

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
Read<T> member(const json& object, const char* name) {
  // A missing member is empty when T is an optional, and otherwise refused as a missing field.
  const auto it = object.find(name);
  if (it == object.end()) {
    if constexpr (IsOptional<T>::value) return T();
    return Problem{"missing field `" + std::string(name) + "`"};
  }
  auto read = read_as(*it, Tag<T>{});
  // Puts the member's name in front of the nested reason, for example "`x`: expected a number,
  // found string".
  if (!read) return Problem{"`" + std::string(name) + "`: " + read.error().why};
  return read;
}

Read<Position> read_as(const json& value, Tag<Position>) {
  // Unknown keys are checked first, then x, then y; the first failure is the one returned.
  if (auto checked = check_members(value, {"x", "y"}); !checked) return std::move(checked).error();
  auto x = member<double>(value, "x");
  if (!x) return std::move(x).error();
  auto y = member<double>(value, "y");
  if (!y) return std::move(y).error();
  return Position{*x, *y};
}

Read<PreventOverflowMargin> read_as(const json& value, Tag<PreventOverflowMargin>) {
  if (auto checked = check_members(value, {"width", "height"}); !checked) return std::move(checked).error();
  auto width = member<double>(value, "width");
  if (!width) return std::move(width).error();
  auto height = member<double>(value, "height");
  if (!height) return std::move(height).error();
  return PreventOverflowMargin{*width, *height};
}

Read<PreventOverflow> read_as(const json& value, Tag<PreventOverflow>) {
  // A boolean is taken as it stands; an object goes to the margin reader, which wants exactly
  // "width" and "height".
  if (value.is_boolean()) return PreventOverflow(value.get<bool>());
  if (!value.is_object()) return expected("a boolean or an object with \"width\" and \"height\"", value);
  auto margin = read_as(value, Tag<PreventOverflowMargin>{});
  if (!margin) return std::move(margin).error();
  return PreventOverflow(*margin);
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Read<Color> read_as(const json& value, Tag<Color>) {
  // Built up front because every malformed shape gives the same message, naming all accepted
  // forms.
  const Problem wrong{"expected \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)], found " + value.dump()};
  // Alpha defaults to 255, so "#rrggbb" and a three-entry array give an opaque colour.
  std::array<std::uint8_t, 4> channels = {0, 0, 0, 255};
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return wrong;
    // Each pair of hex digits fills channel i / 2: i = 1, 3, 5, 7 gives channels 0 to 3, so
    // "#ff000080" gives 255, 0, 0, 128. For a 7-character string the loop stops after i = 5,
    // leaving alpha at 255.
    for (std::size_t i = 1; i < text.size(); i += 2) {
      const int high = hex_digit(text[i]);
      const int low = hex_digit(text[i + 1]);
      if (high < 0 || low < 0) return wrong;
      channels[i / 2] = static_cast<std::uint8_t>(high * 16 + low);
    }
  } else if (value.is_array()) {
    if (value.size() != 3 && value.size() != 4) return wrong;
    for (std::size_t i = 0; i < value.size(); ++i) {
      // Array entries go through the 0-to-255 reader, so a bad entry reports that reader's
      // message, not `wrong`.
      auto channel = read_as(value[i], Tag<std::uint8_t>{});
      if (!channel) return std::move(channel).error();
      channels[i] = *channel;
    }
  } else {
    return wrong;
  }
  return Color{channels[0], channels[1], channels[2], channels[3]};
}

Read<WindowEffects> read_as(const json& value, Tag<WindowEffects>) {
  if (auto checked = check_members(value, {"effects", "state", "radius", "color"}); !checked) {
    return std::move(checked).error();
  }
  WindowEffects effects;
  const auto list = value.find("effects");
  // `effects` is required, unlike the other three members; each entry must be a string, and the
  // names are not checked against any list here.
  if (list == value.end()) return Problem{"missing field `effects`"};
  if (!list->is_array()) return Problem{"`effects`: " + expected("an array of effect names", *list).why};
  for (const json& name : *list) {
    if (!name.is_string()) return Problem{"`effects`: " + expected("an effect name", name).why};
    effects.effects.push_back(name.get<std::string>());
  }
  auto state = member<std::optional<std::string>>(value, "state");
  if (!state) return std::move(state).error();
  auto radius = member<std::optional<double>>(value, "radius");
  if (!radius) return std::move(radius).error();
  auto color = member<std::optional<Color>>(value, "color");
  if (!color) return std::move(color).error();
  // Assigned only after all three optional members have read, so a failure returns before any of
  // them is stored.
  effects.state = *state;
  effects.radius = *radius;
  effects.color = *color;
  return effects;
}

Read<std::array<std::uint8_t, 16>> read_as(const json& value, Tag<std::array<std::uint8_t, 16>>) {
  // Wants exactly 16 entries, each an integer from 0 to 255; any other length is refused before
  // the entries are looked at.
  if (!value.is_array() || value.size() != 16) return expected("an array of 16 numbers", value);
  std::array<std::uint8_t, 16> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    auto byte = read_as(value[i], Tag<std::uint8_t>{});
    if (!byte) return std::move(byte).error();
    bytes[i] = *byte;
  }
  return bytes;
}

// The table of settings.

using SettingReader = Read<Unit> (*)(const json&, WindowSettings&);

// Declared only, never defined: it is used inside decltype to get a member pointer's field type.
template <class C, class T>
T member_type(T C::*);

template <auto Field>
Read<Unit> assign(const json& value, WindowSettings& settings) {
  auto read = read_as(value, Tag<decltype(member_type(Field))>{});
  if (!read) return std::move(read).error();
  settings.*Field = std::move(read).value();
  return Unit{};
}

// A JSON key, its other accepted spellings and the reader that stores its value in WindowSettings.
struct Setting {
  std::string_view key;
  std::array<std::string_view, 2> also;  // further accepted forms of the key; empty when unused
  SettingReader read;
};

using W = WindowSettings;
// Searched by name, not by position, so the order of rows does not change what is read.
constexpr Setting kSettings[] = {
    {"label", {}, &assign<&W::label>},
    {"create", {}, &assign<&W::create>},
    {"url", {}, &assign<&W::url>},
    {"userAgent", {"user-agent"}, &assign<&W::user_agent>},
    {"dragDropEnabled", {"drag-drop-enabled"}, &assign<&W::drag_drop_enabled>},
    {"center", {}, &assign<&W::center>},
    {"x", {}, &assign<&W::x>},
    {"y", {}, &assign<&W::y>},
    {"width", {}, &assign<&W::width>},
    {"height", {}, &assign<&W::height>},
    {"minWidth", {"min-width"}, &assign<&W::min_width>},
    {"minHeight", {"min-height"}, &assign<&W::min_height>},
    {"maxWidth", {"max-width"}, &assign<&W::max_width>},
    {"maxHeight", {"max-height"}, &assign<&W::max_height>},
    {"preventOverflow", {"prevent-overflow"}, &assign<&W::prevent_overflow>},
    {"resizable", {}, &assign<&W::resizable>},
    {"maximizable", {}, &assign<&W::maximizable>},
    {"minimizable", {}, &assign<&W::minimizable>},
    {"closable", {}, &assign<&W::closable>},
    {"title", {}, &assign<&W::title>},
    {"fullscreen", {}, &assign<&W::fullscreen>},
    {"focus", {}, &assign<&W::focus>},
    {"focusable", {}, &assign<&W::focusable>},
    {"transparent", {}, &assign<&W::transparent>},
    {"maximized", {}, &assign<&W::maximized>},
    {"visible", {}, &assign<&W::visible>},
    {"decorations", {}, &assign<&W::decorations>},
    {"alwaysOnBottom", {"always-on-bottom"}, &assign<&W::always_on_bottom>},
    {"alwaysOnTop", {"always-on-top"}, &assign<&W::always_on_top>},
    {"visibleOnAllWorkspaces", {"visible-on-all-workspaces"}, &assign<&W::visible_on_all_workspaces>},
    {"contentProtected", {"content-protected"}, &assign<&W::content_protected>},
    {"skipTaskbar", {"skip-taskbar"}, &assign<&W::skip_taskbar>},
    {"windowClassname", {}, &assign<&W::window_classname>},
    {"noRedirectionBitmap", {"no-redirection-bitmap"}, &assign<&W::no_redirection_bitmap>},
    {"theme", {}, &assign<&W::theme>},
    {"titleBarStyle", {"title-bar-style"}, &assign<&W::title_bar_style>},
    {"trafficLightPosition", {"traffic-light-position"}, &assign<&W::traffic_light_position>},
    {"hiddenTitle", {"hidden-title"}, &assign<&W::hidden_title>},
    {"acceptFirstMouse", {"accept-first-mouse"}, &assign<&W::accept_first_mouse>},
    {"tabbingIdentifier", {"tabbing-identifier"}, &assign<&W::tabbing_identifier>},
    {"additionalBrowserArgs", {"additional-browser-args"}, &assign<&W::additional_browser_args>},
    {"shadow", {}, &assign<&W::shadow>},
    {"windowEffects", {"window-effects"}, &assign<&W::window_effects>},
    {"incognito", {}, &assign<&W::incognito>},
    {"parent", {}, &assign<&W::parent>},
    {"proxyUrl", {"proxy-url"}, &assign<&W::proxy_url>},
    {"zoomHotkeysEnabled", {"zoom-hotkeys-enabled"}, &assign<&W::zoom_hotkeys_enabled>},
    {"browserExtensionsEnabled", {"browser-extensions-enabled"}, &assign<&W::browser_extensions_enabled>},
    {"useHttpsScheme", {"use-https-scheme"}, &assign<&W::use_https_scheme>},
    {"devtools", {}, &assign<&W::devtools>},
    {"backgroundColor", {"background-color"}, &assign<&W::background_color>},
    {"backgroundThrottling", {"background-throttling"}, &assign<&W::background_throttling>},
    {"javascriptDisabled", {"javascript-disabled"}, &assign<&W::javascript_disabled>},
    {"allowLinkPreview", {"allow-link-preview"}, &assign<&W::allow_link_preview>},
    {"disableInputAccessoryView",
     {"disable-input-accessory-view", "disable_input_accessory_view"},
     &assign<&W::disable_input_accessory_view>},
    {"dataDirectory", {"data-directory"}, &assign<&W::data_directory>},
    {"dataStoreIdentifier", {"data-store-identifier"}, &assign<&W::data_store_identifier>},
    {"scrollBarStyle", {"scroll-bar-style"}, &assign<&W::scroll_bar_style>},
    {"limitNavigationsToAppBoundDomains",
     {"limit-navigations-to-app-bound-domains"},
     &assign<&W::limit_navigations_to_app_bound_domains>},
    {"activityName", {"activity-name"}, &assign<&W::activity_name>},
    {"createdByActivityName", {"created-by-activity-name"}, &assign<&W::created_by_activity_name>},
    {"requestedBySceneIdentifier",
     {"requested-by-scene-identifier"},
     &assign<&W::requested_by_scene_identifier>},
    {"generalAutofillEnabled", {"general-autofill-enabled"}, &assign<&W::general_autofill_enabled>},
};
// Pins the row count, so adding or removing a setting also means updating this number.
static_assert(std::size(kSettings) == 63);

const Setting* find_setting(std::string_view key) {
  for (const Setting& setting : kSettings) {
    // The !key.empty() test keeps an empty key from matching the empty slots of `also`; an empty
    // key can still match a row's main key. For example, "min-width" finds the minWidth row.
    if (setting.key == key || (!key.empty() && (setting.also[0] == key || setting.also[1] == key))) {
      return &setting;
    }
  }
  return nullptr;
}

// Watches the parser for keys given twice in one object. In the settings object itself the forms of
// one setting count as the same key.
class DuplicateWatch {
 public:
  // Each object_start pushes a fresh key list and each object_end pops it, so every key is
  // compared only with keys of the object it is in, at any depth, including objects inside arrays.
  void event(json::parse_event_t event, const json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
        objects_.emplace_back();
        break;
      case json::parse_event_t::object_end:
        objects_.pop_back();
        break;
      case json::parse_event_t::key:
        seen(parsed.get<std::string>());
        break;
      default:
        break;
    }
  }

  const std::optional<std::string>& problem() const { return problem_; }

 private:
  struct Seen {
    std::string canonical;
    std::string given;
  };

  // Only the outermost object is the settings object: there, keys are reduced to their table key,
  // so "minWidth" and "min-width" collide. Unknown keys and keys of nested objects are compared as
  // written.
  void seen(std::string key) {
    if (objects_.empty()) return;
    const bool top = objects_.size() == 1;
    // Remembered so that a duplicate further down can name the setting it is under.
    if (top) setting_ = key;
    std::string canonical = key;
    if (const Setting* setting = top ? find_setting(key) : nullptr) canonical = setting->key;
    auto& keys = objects_.back();
    const auto earlier =
        std::find_if(keys.begin(), keys.end(), [&](const Seen& s) { return s.canonical == canonical; });
    if (earlier != keys.end()) {
      // Only the first duplicate is kept, for example "duplicate field `minWidth` (given as
      // `minWidth` and `min-width`)" or "duplicate field `radius` in `windowEffects`".
      if (!problem_) {
        problem_ =
            top ? "duplicate field `" + canonical + "` (given as `" + earlier->given + "` and `" + key + "`)"
                : "duplicate field `" + key + "` in `" + setting_ + "`";
      }
      return;
    }
    keys.push_back({std::move(canonical), std::move(key)});
  }

  std::vector<std::vector<Seen>> objects_;  // the keys of each object being parsed, outermost first
  std::string setting_;                     // the settings object's key being parsed
  std::optional<std::string> problem_;
};

// Every failure of the reader carries the kind "WindowSettings"; only the text differs.
Error settings_error(std::string debug) {
  return Error{"WindowSettings", std::move(debug)};
}

}  // namespace

// The parser sends every event to DuplicateWatch and keeps all values, returning true. The parsed
// object holds one value per key, so duplicates can be seen only while parsing. Checks then come
// in this order: JSON syntax, a top-level object, duplicates, and each setting in turn.
Result<WindowSettings> read_window_settings(std::string_view json_text) {
  DuplicateWatch duplicates;
  json object;
  try {
    object = json::parse(json_text, [&](int, json::parse_event_t event, json& parsed) {
      duplicates.event(event, parsed);
      return true;
    });
  } catch (const json::exception& error) {
    return settings_error(std::string("invalid JSON: ") + error.what());
  }
  if (!object.is_object())
    return settings_error("window settings must be an object, found " + type_name(object));
  // Checked after the type, so a top-level array or number reports its type rather than a
  // duplicate found inside it.
  if (duplicates.problem()) return settings_error(*duplicates.problem());

  WindowSettings settings;
  // nlohmann::json keeps object keys in a std::map by default, so settings are read in key order;
  // with several bad keys, the first in that order is the one reported.
  for (const auto& [key, value] : object.items()) {
    const Setting* setting = find_setting(key);
    if (setting == nullptr) return settings_error("unknown field `" + key + "`");
    // Each reader writes straight into `settings`; on any failure the partly filled settings are
    // dropped and only the error is returned.
    if (auto read = setting->read(value, settings); !read) {
      return settings_error("invalid value for `" + key + "`: " + read.error().why);
    }
  }
  return settings;
}

}  // namespace vireo
