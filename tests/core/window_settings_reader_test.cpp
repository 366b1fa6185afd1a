/*
 * Tests read_window_settings, which reads a JSON text into WindowSettings or fails with kind
 * "WindowSettings" and a debug text. A table lists every setting with all the keys that spell it,
 * a JSON value other than its default, and a function that makes the same change to a default
 * WindowSettings. Two tests use the table: one reads each key on its own, and one reads all
 * settings in a single object. The remaining tests pin defaults, alternative value forms, and the
 * debug texts for unknown, repeated and mistyped keys and for texts that are not objects, matching
 * those texts by substring or prefix.
 */
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vireo/window_settings.hpp"

namespace vireo {
namespace {

using W = WindowSettings;

// Uses EXPECT, not ASSERT, so a refused text records a failure and still returns default settings,
// letting the caller's comparison go on; debug is read only after a failed read.
WindowSettings read_ok(const std::string& json) {
  auto read = read_window_settings(json);
  EXPECT_TRUE(read.ok()) << json << ": " << (read.ok() ? "" : read.error().debug);
  return read.ok() ? *read : WindowSettings{};
}

// When the text is wrongly accepted, records the failure and returns an empty string; otherwise
// checks the error kind and returns the debug text for substring checks.
std::string read_error(const std::string& json) {
  auto read = read_window_settings(json);
  EXPECT_FALSE(read.ok()) << json << " was accepted";
  if (read.ok()) return {};
  EXPECT_EQ(read.error().kind, "WindowSettings");
  return read.error().debug;
}

// Every setting with all its accepted keys, a JSON value other than its default, and what that value
// sets.
struct SettingCase {
  // The first key is the camelCase form used in failure messages; the last is the form
  // AllSettingsTogether writes.
  std::vector<std::string> keys;
  // JSON text placed verbatim after the key, so objects and arrays work as well as scalars.
  std::string value;
  // Applied to a default WindowSettings, this must give exactly what reading the value gives.
  std::function<void(W&)> expect;
};

const std::vector<SettingCase>& setting_cases() {
  // A function-local static, built on the first call and shared by both table-driven tests.
  static const std::vector<SettingCase> cases = {
      {{"label"}, R"("settings")", [](W& w) { w.label = "settings"; }},
      {{"create"}, "false", [](W& w) { w.create = false; }},
      {{"url"},
       R"("https://velmora.app/docs")",
       [](W& w) {
         // An absolute address becomes an External url and keeps its text when already in normal
         // form.
         w.url = {WindowUrl::Kind::External, "https://velmora.app/docs"};
       }},
      {{"userAgent", "user-agent"}, R"("Agent/1")", [](W& w) { w.user_agent = "Agent/1"; }},
      {{"dragDropEnabled", "drag-drop-enabled"}, "false", [](W& w) { w.drag_drop_enabled = false; }},
      {{"center"}, "true", [](W& w) { w.center = true; }},
      {{"x"}, "10", [](W& w) { w.x = 10; }},
      {{"y"}, "-20.5", [](W& w) { w.y = -20.5; }},
      {{"width"}, "1024.5", [](W& w) { w.width = 1024.5; }},
      {{"height"}, "700", [](W& w) { w.height = 700; }},
      {{"minWidth", "min-width"}, "300", [](W& w) { w.min_width = 300; }},
      {{"minHeight", "min-height"}, "200", [](W& w) { w.min_height = 200; }},
      {{"maxWidth", "max-width"}, "3000", [](W& w) { w.max_width = 3000; }},
      {{"maxHeight", "max-height"}, "2000", [](W& w) { w.max_height = 2000; }},
      {{"preventOverflow", "prevent-overflow"},
       R"({"width": 8, "height": 16})",
       [](W& w) {
         // The object form gives a margin; the true and false forms are covered in ValueForms.
         w.prevent_overflow = PreventOverflowMargin{8, 16};
       }},
      {{"resizable"}, "false", [](W& w) { w.resizable = false; }},
      {{"maximizable"}, "false", [](W& w) { w.maximizable = false; }},
      {{"minimizable"}, "false", [](W& w) { w.minimizable = false; }},
      {{"closable"}, "false", [](W& w) { w.closable = false; }},
      {{"title"}, R"("Velmora")", [](W& w) { w.title = "Velmora"; }},
      {{"fullscreen"}, "true", [](W& w) { w.fullscreen = true; }},
      {{"focus"}, "false", [](W& w) { w.focus = false; }},
      {{"focusable"}, "false", [](W& w) { w.focusable = false; }},
      {{"transparent"}, "true", [](W& w) { w.transparent = true; }},
      {{"maximized"}, "true", [](W& w) { w.maximized = true; }},
      {{"visible"}, "false", [](W& w) { w.visible = false; }},
      {{"decorations"}, "false", [](W& w) { w.decorations = false; }},
      {{"alwaysOnBottom", "always-on-bottom"}, "true", [](W& w) { w.always_on_bottom = true; }},
      {{"alwaysOnTop", "always-on-top"}, "true", [](W& w) { w.always_on_top = true; }},
      {{"visibleOnAllWorkspaces", "visible-on-all-workspaces"},
       "true",
       [](W& w) { w.visible_on_all_workspaces = true; }},
      {{"contentProtected", "content-protected"}, "true", [](W& w) { w.content_protected = true; }},
      {{"skipTaskbar", "skip-taskbar"}, "true", [](W& w) { w.skip_taskbar = true; }},
      {{"windowClassname"}, R"("VelmoraWindow")", [](W& w) { w.window_classname = "VelmoraWindow"; }},
      {{"noRedirectionBitmap", "no-redirection-bitmap"},
       "true",
       [](W& w) { w.no_redirection_bitmap = true; }},
      {{"theme"}, R"("dark")", [](W& w) { w.theme = Theme::Dark; }},
      {{"titleBarStyle", "title-bar-style"},
       R"("Overlay")",
       [](W& w) { w.title_bar_style = TitleBarStyle::Overlay; }},
      {{"trafficLightPosition", "traffic-light-position"},
       R"({"x": 12, "y": 18.5})",
       [](W& w) {
         // Coordinates may be fractional; 18.5 is kept as it is.
         w.traffic_light_position = Position{12, 18.5};
       }},
      {{"hiddenTitle", "hidden-title"}, "true", [](W& w) { w.hidden_title = true; }},
      {{"acceptFirstMouse", "accept-first-mouse"}, "true", [](W& w) { w.accept_first_mouse = true; }},
      {{"tabbingIdentifier", "tabbing-identifier"}, R"("tabs")", [](W& w) { w.tabbing_identifier = "tabs"; }},
      {{"additionalBrowserArgs", "additional-browser-args"},
       R"("--flag")",
       [](W& w) { w.additional_browser_args = "--flag"; }},
      {{"shadow"}, "false", [](W& w) { w.shadow = false; }},
      {{"windowEffects", "window-effects"},
       R"({"effects": ["mica", "blur"], "state": "active", "radius": 4, "color": "#10203040"})",
       [](W& w) {
         // "#10203040" gives one byte per hex pair, as red, green, blue and alpha: 0x10 = 16, 0x20
         // = 32, 0x30 = 48, 0x40 = 64.
         w.window_effects = WindowEffects{{"mica", "blur"}, "active", 4.0, Color{16, 32, 48, 64}};
       }},
      {{"incognito"}, "true", [](W& w) { w.incognito = true; }},
      {{"parent"}, R"("main")", [](W& w) { w.parent = "main"; }},
      {{"proxyUrl", "proxy-url"},
       R"("http://127.0.0.1:3128")",
       [](W& w) { w.proxy_url = *Url::parse("http://127.0.0.1:3128/"); }},
      {{"zoomHotkeysEnabled", "zoom-hotkeys-enabled"}, "true", [](W& w) { w.zoom_hotkeys_enabled = true; }},
      {{"browserExtensionsEnabled", "browser-extensions-enabled"},
       "true",
       [](W& w) { w.browser_extensions_enabled = true; }},
      {{"useHttpsScheme", "use-https-scheme"}, "true", [](W& w) { w.use_https_scheme = true; }},
      {{"devtools"}, "false", [](W& w) { w.devtools = false; }},
      {{"backgroundColor", "background-color"},
       "[1, 2, 3]",
       [](W& w) {
         // A three-element array gives red, green and blue, with alpha 255.
         w.background_color = Color{1, 2, 3, 255};
       }},
      {{"backgroundThrottling", "background-throttling"},
       R"("suspend")",
       [](W& w) { w.background_throttling = BackgroundThrottling::Suspend; }},
      {{"javascriptDisabled", "javascript-disabled"}, "true", [](W& w) { w.javascript_disabled = true; }},
      {{"allowLinkPreview", "allow-link-preview"}, "false", [](W& w) { w.allow_link_preview = false; }},
      {{"disableInputAccessoryView", "disable-input-accessory-view", "disable_input_accessory_view"},
       "true",
       [](W& w) { w.disable_input_accessory_view = true; }},
      {{"dataDirectory", "data-directory"},
       R"("profiles/one")",
       [](W& w) { w.data_directory = "profiles/one"; }},
      {{"dataStoreIdentifier", "data-store-identifier"},
       "[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,255]",
       [](W& w) {
         // Sixteen numbers from 0 to 255; the 255 at the end tests the top of the range, while 300
         // and a three-element array are refused in WrongValueTypesNameTheKey.
         w.data_store_identifier =
             std::array<std::uint8_t, 16>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 255};
       }},
      {{"scrollBarStyle", "scroll-bar-style"},
       R"("fluentOverlay")",
       [](W& w) { w.scroll_bar_style = ScrollBarStyle::FluentOverlay; }},
      {{"limitNavigationsToAppBoundDomains", "limit-navigations-to-app-bound-domains"},
       "true",
       [](W& w) { w.limit_navigations_to_app_bound_domains = true; }},
      {{"activityName", "activity-name"}, R"("Main")", [](W& w) { w.activity_name = "Main"; }},
      {{"createdByActivityName", "created-by-activity-name"},
       R"("Launcher")",
       [](W& w) { w.created_by_activity_name = "Launcher"; }},
      {{"requestedBySceneIdentifier", "requested-by-scene-identifier"},
       R"("scene-1")",
       [](W& w) { w.requested_by_scene_identifier = "scene-1"; }},
      {{"generalAutofillEnabled", "general-autofill-enabled"},
       "false",
       [](W& w) { w.general_autofill_enabled = false; }},
  };
  // The caller gets a reference to the static, so the table is never copied.
  return cases;
}

// Five keys given, and every other field must keep its default.
TEST(WindowSettingsReader, FiveSettingsGiveTheMainWindow) {
  WindowSettings expected;
  expected.label = "main";
  expected.url = {WindowUrl::Kind::External, "https://velmora.app/"};
  expected.title = "Velmora";
  expected.width = 1280;
  expected.height = 800;
  EXPECT_EQ(read_ok(R"({"label": "main", "url": "https://velmora.app/", "title": "Velmora",
                        "width": 1280, "height": 800})"),
            expected);
}

// Reading "{}" must equal default construction; the checks that follow pin the defaults, so a
// changed default in the struct fails here.
TEST(WindowSettingsReader, AnEmptyObjectGivesTheDefaults) {
  const WindowSettings read = read_ok("{}");
  EXPECT_EQ(read, WindowSettings{});
  // The defaults that differ from a zero value.
  EXPECT_EQ(read.label, "main");
  EXPECT_TRUE(read.create);
  EXPECT_EQ(read.url, (WindowUrl{WindowUrl::Kind::App, "index.html"}));
  EXPECT_EQ(read.title, "Vireo App");
  EXPECT_EQ(read.width, 800);
  EXPECT_EQ(read.height, 600);
  // Every one of these settings defaults to true.
  for (const bool on : {read.drag_drop_enabled, read.resizable, read.maximizable, read.minimizable,
                        read.closable, read.focus, read.focusable, read.visible, read.decorations,
                        read.shadow, read.allow_link_preview, read.general_autofill_enabled}) {
    EXPECT_TRUE(on);
  }
  EXPECT_EQ(read.title_bar_style, TitleBarStyle::Visible);
  EXPECT_EQ(read.scroll_bar_style, ScrollBarStyle::Default);
}

// Gathers every key into a set so the counts below can check that no spelling is shared between
// settings.
TEST(WindowSettingsReader, EveryKeyAndItsOtherFormsSetTheirSetting) {
  std::set<std::string> keys;
  for (const SettingCase& c : setting_cases()) {
    WindowSettings expected;
    c.expect(expected);
    // A case whose change leaves the default would pass even if its key were ignored, so such a
    // case is refused first.
    ASSERT_NE(expected, WindowSettings{}) << c.keys[0] << ": the case must leave the default";
    for (const std::string& key : c.keys) {
      // Builds a one-member object such as {"x": 10}.
      EXPECT_EQ(read_ok("{\"" + key + "\": " + c.value + "}"), expected) << key;
      keys.insert(key);
    }
  }
  // 63 settings in the table.
  EXPECT_EQ(setting_cases().size(), 63u);
  // The set collapses repeats, so it reaches 101 only if no key appears under two settings.
  EXPECT_EQ(keys.size(), 63u + 38u);  // 38 second forms; no key belongs to two settings
}

// All settings in one object under their last spelling, with every change applied to one struct,
// so no key can disturb another setting.
TEST(WindowSettingsReader, AllSettingsTogether) {
  std::string json = "{";
  WindowSettings expected;
  for (const SettingCase& c : setting_cases()) {
    // json.size() is 1 only before the first member, while json is still "{", so only later
    // members get a leading comma.
    json += (json.size() > 1 ? ", \"" : "\"") + c.keys.back() + "\": " + c.value;
    c.expect(expected);
  }
  EXPECT_EQ(read_ok(json + "}"), expected);
}

// Value forms beyond those in the table, each checked against a default struct with the same
// change applied.
TEST(WindowSettingsReader, ValueForms) {
  struct Case {
    std::string json;
    std::function<void(W&)> expect;
  };
  const Case cases[] = {
      {R"({"url": "index.html"})",
       [](W& w) {
         // A text that is not an absolute address becomes an App url, kept verbatim.
         w.url = {WindowUrl::Kind::App, "index.html"};
       }},
      {R"({"url": "pages/settings.html"})",
       [](W& w) {
         w.url = {WindowUrl::Kind::App, "pages/settings.html"};
       }},
      {R"({"url": "HTTPS://Velmora.app"})",
       [](W& w) {
         // An absolute address is normalised: scheme and host go to lower case and an empty path
         // becomes "/".
         w.url = {WindowUrl::Kind::External, "https://velmora.app/"};
       }},
      {R"({"url": "http://127.0.0.1:1420/"})",
       [](W& w) {
         w.url = {WindowUrl::Kind::External, "http://127.0.0.1:1420/"};
       }},
      {R"({"backgroundColor": "#0a0B0c"})",
       [](W& w) {
         // Hex digits of either case; six digits give alpha 255: 0a = 10, 0B = 11, 0c = 12.
         w.background_color = Color{10, 11, 12, 255};
       }},
      {R"({"backgroundColor": "#01020304"})",
       [](W& w) {
         // Eight digits carry alpha as the last pair.
         w.background_color = Color{1, 2, 3, 4};
       }},
      {R"({"backgroundColor": [255, 0, 128, 0]})",
       [](W& w) {
         // A four-element array carries alpha as its fourth number, and 0 is accepted.
         w.background_color = Color{255, 0, 128, 0};
       }},
      {R"({"preventOverflow": true})", [](W& w) { w.prevent_overflow = true; }},
      {R"({"preventOverflow": false})", [](W& w) { w.prevent_overflow = false; }},
      {R"({"theme": "light", "titleBarStyle": "Transparent", "backgroundThrottling": "throttle"})",
       [](W& w) {
         w.theme = Theme::Light;
         w.title_bar_style = TitleBarStyle::Transparent;
         w.background_throttling = BackgroundThrottling::Throttle;
       }},
      {R"({"windowEffects": {"effects": []}})", [](W& w) { w.window_effects = WindowEffects{}; }},
      // Optional settings take null as absent.
      {R"({"x": null, "theme": null, "userAgent": null, "backgroundColor": null})", [](W&) {}},
  };
  // Each case starts from a default struct, so a case changes only the fields its lambda sets.
  for (const Case& c : cases) {
    WindowSettings expected;
    c.expect(expected);
    EXPECT_EQ(read_ok(c.json), expected) << c.json;
  }
}

// Keys match exactly: a misspelling, a different case, a snake_case form that is not accepted for
// that setting, an empty key and a trailing space are all unknown. "title" comes first, so the
// error can only come from the second key.
TEST(WindowSettingsReader, UnknownKeysAreNamed) {
  for (const char* key :
       {"titel", "Label", "drag_drop_enabled", "always_on_top", "alwaysontop", "", "url "}) {
    // The error names the key in backticks, exactly as it was written.
    const std::string error = read_error("{\"title\": \"x\", \"" + std::string(key) + "\": true}");
    EXPECT_NE(error.find("unknown field `" + std::string(key) + "`"), std::string::npos) << error;
  }
}

// A repeat is found across spellings: both forms of one setting count as the same key, and the
// error names the setting by its camelCase form.
TEST(WindowSettingsReader, AKeyGivenTwiceInEitherFormIsAnError) {
  struct Case {
    std::string json;
    std::string names;
  };
  const Case cases[] = {
      {R"({"width": 1, "width": 2})", "`width`"},
      {R"({"alwaysOnTop": true, "always-on-top": false})", "`alwaysOnTop`"},
      {R"({"always-on-top": true, "title": "x", "always-on-top": true})", "`alwaysOnTop`"},
      {R"({"disable-input-accessory-view": true, "disable_input_accessory_view": true})",
       "`disableInputAccessoryView`"},
      {R"({"preventOverflow": {"width": 1, "width": 2, "height": 3}})", "`width` in `preventOverflow`"},
  };
  // The repeat is also found inside a nested object, and that error names the member and its
  // setting.
  for (const Case& c : cases) {
    const std::string error = read_error(c.json);
    EXPECT_NE(error.find("duplicate field " + c.names), std::string::npos) << c.json << " -> " << error;
  }
  // The debug text also lists both spellings in the order they were given.
  EXPECT_NE(read_error(R"({"alwaysOnTop": true, "always-on-top": false})")
                .find("given as `alwaysOnTop` and `always-on-top`"),
            std::string::npos);
}

// A value of the wrong type or out of range is refused, with the key named as written, kebab-case
// included. Case is checked in names too: "Dark" for theme and "visible" for titleBarStyle are
// refused, and title, unlike the optional settings, does not take null.
TEST(WindowSettingsReader, WrongValueTypesNameTheKey) {
  struct Case {
    std::string json;
    std::string key;
  };
  const Case cases[] = {
      {R"({"width": "1280"})", "width"},
      {R"({"create": 1})", "create"},
      {R"({"drag-drop-enabled": "yes"})", "drag-drop-enabled"},
      {R"({"title": null})", "title"},
      {R"({"label": 7})", "label"},
      {R"({"x": "10"})", "x"},
      {R"({"url": 5})", "url"},
      {R"({"proxyUrl": "proxy.local"})", "proxyUrl"},
      {R"({"theme": "Dark"})", "theme"},
      {R"({"titleBarStyle": "visible"})", "titleBarStyle"},
      {R"({"scrollBarStyle": "Default"})", "scrollBarStyle"},
      {R"({"backgroundThrottling": true})", "backgroundThrottling"},
      {R"({"backgroundColor": "#12345"})", "backgroundColor"},
      {R"({"backgroundColor": "#12345g"})", "backgroundColor"},
      {R"({"backgroundColor": "123456"})", "backgroundColor"},
      {R"({"backgroundColor": [1, 2, 256]})", "backgroundColor"},
      {R"({"backgroundColor": [1, 2, -1]})", "backgroundColor"},
      {R"({"backgroundColor": [1, 2]})", "backgroundColor"},
      {R"({"backgroundColor": [1, 2, 3.5]})", "backgroundColor"},
      {R"({"dataStoreIdentifier": [1, 2, 3]})", "dataStoreIdentifier"},
      {R"({"dataStoreIdentifier": [0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,300]})", "dataStoreIdentifier"},
      {R"({"preventOverflow": {"width": 1}})", "preventOverflow"},
      {R"({"preventOverflow": 5})", "preventOverflow"},
      {R"({"trafficLightPosition": {"x": 1, "y": 2, "z": 3}})", "trafficLightPosition"},
      {R"({"windowEffects": {"effects": "blur"}})", "windowEffects"},
      {R"({"windowEffects": {"state": "active"}})", "windowEffects"},
      {R"({"windowEffects": {"effects": [], "radius": "4"}})", "windowEffects"},
      {R"({"devtools": "true"})", "devtools"},
  };
  for (const Case& c : cases) {
    const std::string error = read_error(c.json);
    // Checks the prefix only; the reason after the colon is not pinned.
    EXPECT_TRUE(error.starts_with("invalid value for `" + c.key + "`: ")) << c.json << " -> " << error;
  }
}

// Empty text, non-objects, a truncated object, trailing content after an object and single-quoted
// keys are all refused; only a non-empty debug text and the kind are checked.
TEST(WindowSettingsReader, RefusesWhatIsNotASettingsObject) {
  for (const char* json :
       {"", "[]", "\"main\"", "null", "{\"title\": ", "{\"title\": \"x\"} {}", "{'title': 1}"}) {
    EXPECT_FALSE(read_error(json).empty()) << json;
  }
}

}  // namespace
}  // namespace vireo
