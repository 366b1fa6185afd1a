/*
 * Renders an ApplicationManifest as ordered JSON for the dump tool. manifest_json is the entry
 * point: it builds one object per part through configuration_json, permission_manifests_json,
 * resolved_access_json and smaller helpers. ordered_json keeps keys in insertion order, so the
 * order of assignments here is the order of the output. Optional fields pass through put_optional
 * and are left out when empty, while list fields always appear, even as []. Maps that have no
 * order of their own are first copied into std::map, so two dumps of the same manifest produce
 * identical text.
 */
#include "manifest_json.hpp"

#include <map>
#include <string>

namespace manifest_dump {
namespace {

using Json = nlohmann::ordered_json;

// An empty optional adds no key at all, which is different from writing null.
template <class T>
void put_optional(Json& out, const char* key, const std::optional<T>& value) {
  if (value) out[key] = *value;
}

// Always returns an array, so an empty vector shows as [] rather than being left out.
Json strings(const std::vector<std::string>& values) {
  Json out = Json::array();
  for (const auto& value : values) out.push_back(value);
  return out;
}

// Converts each plain nlohmann::json value into ordered_json. Plain json objects are backed by
// std::map, so their keys arrive sorted.
Json values(const std::vector<nlohmann::json>& list) {
  Json out = Json::array();
  for (const auto& value : list) out.push_back(Json(value));
  return out;
}

Json color(const vireo::Color& c) {
  return Json{{"r", c.r}, {"g", c.g}, {"b", c.b}, {"a", c.a}};
}

// An address is shown as its text alone.
Json url(const vireo::Url& u) {
  return u.text;
}

// Any kind other than External is shown as "App".
Json window_url(const vireo::WindowUrl& u) {
  return Json{{"kind", u.kind == vireo::WindowUrl::Kind::External ? "External" : "App"}, {"value", u.value}};
}

// An enumerated setting under the configuration's name for it.
template <class E>
std::string name_of(E value) {
  return std::string(vireo::setting_name(value));
}

Json path_map(const vireo::PathMap& map) {
  Json out = Json::object();
  // Copying into std::map sorts the entries by source path, so the output does not depend on
  // PathMap's iteration order.
  for (const auto& [from, to] : std::map<std::string, std::string>(map.begin(), map.end())) out[from] = to;
  return out;
}

Json security_json(const vireo::SecuritySettings& s) {
  Json out = Json::object();
  put_optional(out, "csp", s.csp);
  put_optional(out, "dev_csp", s.dev_csp);
  // The headers object is created before the loop, so an empty header set still appears as {}.
  out["headers"] = Json::object();
  for (const auto& [name, value] : s.headers) out["headers"][name] = value;
  out["capabilities"] = strings(s.capabilities);
  out["freeze_csp_additions"] = s.freeze_csp_additions;
  out["asset_protocol"] =
      Json{{"enable", s.asset_protocol.enable}, {"scope_allow", strings(s.asset_protocol.scope_allow)}};
  // Any pattern other than Isolation prints "brownfield".
  out["pattern"] = s.pattern == vireo::PagePattern::Isolation ? "isolation" : "brownfield";
  return out;
}

Json build_json(const vireo::BuildSettings& b) {
  Json out = Json::object();
  if (b.development_url) out["development_url"] = url(*b.development_url);
  if (b.frontend) {
    // The frontend holds one of three alternatives. The final branch uses std::get and relies on
    // FrontendFiles being the only one left.
    if (const auto* address = std::get_if<vireo::Url>(&*b.frontend)) {
      out["frontend"] = Json{{"url", url(*address)}};
    } else if (const auto* folder = std::get_if<vireo::FrontendFolder>(&*b.frontend)) {
      out["frontend"] = Json{{"folder", folder->path}};
    } else {
      out["frontend"] = Json{{"files", strings(std::get<vireo::FrontendFiles>(*b.frontend))}};
    }
  }
  put_optional(out, "runner", b.runner);
  put_optional(out, "before_dev_command", b.before_dev_command);
  put_optional(out, "before_build_command", b.before_build_command);
  put_optional(out, "before_bundle_command", b.before_bundle_command);
  out["features"] = strings(b.features);
  out["additional_watch_folders"] = strings(b.additional_watch_folders);
  out["remove_unused_commands"] = b.remove_unused_commands;
  return out;
}

Json bundle_json(const vireo::BundleSettings& u) {
  Json out = Json::object();
  out["active"] = u.active;
  // The configuration reader stores "all" as an empty optional, so a missing "targets" key here
  // means every target.
  if (u.targets) out["targets"] = strings(*u.targets);
  out["icons"] = strings(u.icons);
  // The mode object is built first, so that fixed_runtime_path lands inside it rather than at the
  // top level of the bundle object.
  Json mode{{"kind", name_of(u.webview_install_mode.kind)}, {"silent", u.webview_install_mode.silent}};
  put_optional(mode, "fixed_runtime_path", u.webview_install_mode.fixed_runtime_path);
  out["webview_install_mode"] = mode;
  out["windows_allow_downgrades"] = u.windows_allow_downgrades;
  out["appimage_files"] = path_map(u.appimage_files);
  out["deb_files"] = path_map(u.deb_files);
  out["rpm_release"] = u.rpm_release;
  out["rpm_files"] = path_map(u.rpm_files);
  out["macos_files"] = path_map(u.macos_files);
  put_optional(out, "macos_minimum_system_version", u.macos_minimum_system_version);
  out["dmg"] = Json{{"window_width", u.dmg.window_width},
                    {"window_height", u.dmg.window_height},
                    {"app_x", u.dmg.app_x},
                    {"app_y", u.dmg.app_y},
                    {"applications_x", u.dmg.applications_x},
                    {"applications_y", u.dmg.applications_y}};
  out["macos_hardened_runtime"] = u.macos_hardened_runtime;
  out["ios_minimum_system_version"] = u.ios_minimum_system_version;
  out["android_min_sdk_version"] = u.android_min_sdk_version;
  return out;
}

Json permission_set_json(const vireo::PermissionSet& set) {
  return Json{{"identifier", set.identifier},
              {"description", set.description},
              {"permissions", strings(set.permissions)}};
}

// Mixed-case spellings such as "macOS" and "iOS" are deliberate output. A value outside the listed
// enumerators falls through to "linux".
const char* platform_name(vireo::Platform platform) {
  switch (platform) {
    case vireo::Platform::Linux:
      return "linux";
    case vireo::Platform::MacOS:
      return "macOS";
    case vireo::Platform::Windows:
      return "windows";
    case vireo::Platform::Android:
      return "android";
    case vireo::Platform::IOS:
      return "iOS";
  }
  return "linux";
}

Json permission_json(const vireo::PermissionEntry& p) {
  Json out{{"identifier", p.identifier},
           {"commands_allowed", strings(p.commands_allowed)},
           {"commands_denied", strings(p.commands_denied)}};
  put_optional(out, "description", p.description);
  // Scope lists appear only when present; a list that is present but empty shows as [].
  if (p.scope_allowed) out["scope_allowed"] = values(*p.scope_allowed);
  if (p.scope_denied) out["scope_denied"] = values(*p.scope_denied);
  if (p.platforms) {
    Json platforms = Json::array();
    for (const vireo::Platform platform : *p.platforms) platforms.push_back(platform_name(platform));
    out["platforms"] = platforms;
  }
  put_optional(out, "version", p.version);
  return out;
}

Json patterns_json(const std::vector<vireo::LabelPattern>& patterns) {
  Json out = Json::array();
  for (const auto& pattern : patterns) out.push_back(pattern.source_text);
  return out;
}

// Each key maps to an array of its grants in the map's own order. A grant whose context holds
// RemoteContext shows {"remote": pattern}; any other context shows the string "local".
Json grants_json(const vireo::OrderedMap<std::string, std::vector<vireo::CommandGrant>>& map) {
  Json out = Json::object();
  for (const auto& [key, grants] : map) {
    Json list = Json::array();
    for (const vireo::CommandGrant& grant : grants) {
      Json g = Json::object();
      put_optional(g, "scope_id", grant.scope_id);
      g["window_patterns"] = patterns_json(grant.window_patterns);
      g["webview_patterns"] = patterns_json(grant.webview_patterns);
      if (const auto* remote = std::get_if<vireo::RemoteContext>(&grant.context)) {
        g["context"] = Json{{"remote", remote->pattern}};
      } else {
        g["context"] = "local";
      }
      list.push_back(g);
    }
    out[key] = list;
  }
  return out;
}

Json scope_json(const vireo::ScopeGrant& scope) {
  return Json{{"allowed", values(scope.allowed)}, {"denied", values(scope.denied)}};
}

// A null source gives {}. Each stored entry shows its stored (compressed) length. decoded_size
// comes from a second lookup through get.
Json assets_json(const vireo::AssetSource* source) {
  Json out = Json::object();
  if (source == nullptr) return out;
  for (const auto& [path, stored] : source->iterate()) {
    const auto decoded = source->get(path);
    Json sizes{{"stored_size", stored.size()}};
    // When get returns nothing, the entry is kept with decoded_size null, so the listing still
    // shows every stored path.
    sizes["decoded_size"] = decoded ? Json(decoded->size()) : Json(nullptr);
    out[std::string(path)] = sizes;
  }
  return out;
}

}  // namespace

// Window keys use camelCase, unlike the snake_case keys of the other sections. Fields are written
// in a fixed order.
Json window_json(const vireo::WindowSettings& w) {
  Json out = Json::object();
  out["label"] = w.label;
  out["create"] = w.create;
  out["url"] = window_url(w.url);
  put_optional(out, "userAgent", w.user_agent);
  out["dragDropEnabled"] = w.drag_drop_enabled;
  out["center"] = w.center;
  put_optional(out, "x", w.x);
  put_optional(out, "y", w.y);
  out["width"] = w.width;
  out["height"] = w.height;
  put_optional(out, "minWidth", w.min_width);
  put_optional(out, "minHeight", w.min_height);
  put_optional(out, "maxWidth", w.max_width);
  put_optional(out, "maxHeight", w.max_height);
  if (w.prevent_overflow) {
    // prevent_overflow holds either a plain switch or a margin. A margin is shown as a {width,
    // height} object.
    if (const auto* on = std::get_if<bool>(&*w.prevent_overflow)) {
      out["preventOverflow"] = *on;
    } else {
      const auto& margin = std::get<vireo::PreventOverflowMargin>(*w.prevent_overflow);
      out["preventOverflow"] = Json{{"width", margin.width}, {"height", margin.height}};
    }
  }
  out["resizable"] = w.resizable;
  out["maximizable"] = w.maximizable;
  out["minimizable"] = w.minimizable;
  out["closable"] = w.closable;
  out["title"] = w.title;
  out["fullscreen"] = w.fullscreen;
  out["focus"] = w.focus;
  out["focusable"] = w.focusable;
  out["transparent"] = w.transparent;
  out["maximized"] = w.maximized;
  out["visible"] = w.visible;
  out["decorations"] = w.decorations;
  out["alwaysOnBottom"] = w.always_on_bottom;
  out["alwaysOnTop"] = w.always_on_top;
  out["visibleOnAllWorkspaces"] = w.visible_on_all_workspaces;
  out["contentProtected"] = w.content_protected;
  out["skipTaskbar"] = w.skip_taskbar;
  put_optional(out, "windowClassname", w.window_classname);
  out["noRedirectionBitmap"] = w.no_redirection_bitmap;
  if (w.theme) out["theme"] = name_of(*w.theme);
  out["titleBarStyle"] = name_of(w.title_bar_style);
  if (w.traffic_light_position) {
    out["trafficLightPosition"] =
        Json{{"x", w.traffic_light_position->x}, {"y", w.traffic_light_position->y}};
  }
  out["hiddenTitle"] = w.hidden_title;
  out["acceptFirstMouse"] = w.accept_first_mouse;
  put_optional(out, "tabbingIdentifier", w.tabbing_identifier);
  put_optional(out, "additionalBrowserArgs", w.additional_browser_args);
  out["shadow"] = w.shadow;
  if (w.window_effects) {
    Json effects{{"effects", strings(w.window_effects->effects)}};
    put_optional(effects, "state", w.window_effects->state);
    put_optional(effects, "radius", w.window_effects->radius);
    if (w.window_effects->color) effects["color"] = color(*w.window_effects->color);
    out["windowEffects"] = effects;
  }
  out["incognito"] = w.incognito;
  put_optional(out, "parent", w.parent);
  if (w.proxy_url) out["proxyUrl"] = url(*w.proxy_url);
  out["zoomHotkeysEnabled"] = w.zoom_hotkeys_enabled;
  out["browserExtensionsEnabled"] = w.browser_extensions_enabled;
  out["useHttpsScheme"] = w.use_https_scheme;
  put_optional(out, "devtools", w.devtools);
  if (w.background_color) out["backgroundColor"] = color(*w.background_color);
  if (w.background_throttling) out["backgroundThrottling"] = name_of(*w.background_throttling);
  out["javascriptDisabled"] = w.javascript_disabled;
  out["allowLinkPreview"] = w.allow_link_preview;
  out["disableInputAccessoryView"] = w.disable_input_accessory_view;
  put_optional(out, "dataDirectory", w.data_directory);
  if (w.data_store_identifier) {
    Json bytes = Json::array();
    // The identifier is shown as an array of numbers, one per byte, not as text.
    for (const std::uint8_t byte : *w.data_store_identifier) bytes.push_back(byte);
    out["dataStoreIdentifier"] = bytes;
  }
  out["scrollBarStyle"] = name_of(w.scroll_bar_style);
  out["limitNavigationsToAppBoundDomains"] = w.limit_navigations_to_app_bound_domains;
  put_optional(out, "activityName", w.activity_name);
  put_optional(out, "createdByActivityName", w.created_by_activity_name);
  put_optional(out, "requestedBySceneIdentifier", w.requested_by_scene_identifier);
  out["generalAutofillEnabled"] = w.general_autofill_enabled;
  return out;
}

// Builds the configuration section. Windows are listed in configuration order, and security, build
// and bundle settings are nested through their helpers.
Json configuration_json(const vireo::AppConfiguration& c) {
  Json out = Json::object();
  put_optional(out, "product_name", c.product_name);
  put_optional(out, "version", c.version);
  out["identifier"] = c.identifier;
  out["windows"] = Json::array();
  for (const auto& window : c.windows) out["windows"].push_back(window_json(window));
  out["global_page_api"] = c.global_page_api;
  // tray_icon is kept as the raw JSON it was read from and converted to ordered form.
  if (c.tray_icon) out["tray_icon"] = Json(*c.tray_icon);
  out["security"] = security_json(c.security);
  out["build"] = build_json(c.build);
  out["bundle"] = bundle_json(c.bundle);
  // An unordered map: shown sorted so that two dumps compare equal.
  out["plugin_settings"] = Json::object();
  const std::map<std::string, nlohmann::json> plugins(c.plugin_settings.begin(), c.plugin_settings.end());
  for (const auto& [name, settings] : plugins) out["plugin_settings"][name] = Json(settings);
  return out;
}

// Manifests appear in the map's order. default_set and global_scope_schema are left out when
// absent, while permissions and permission_sets are always present, even as {}.
Json permission_manifests_json(const vireo::OrderedMap<std::string, vireo::PermissionManifest>& manifests) {
  Json out = Json::object();
  for (const auto& [key, manifest] : manifests) {
    Json m = Json::object();
    if (manifest.default_set) m["default_set"] = permission_set_json(*manifest.default_set);
    if (manifest.global_scope_schema) m["global_scope_schema"] = Json(*manifest.global_scope_schema);
    m["permissions"] = Json::object();
    for (const auto& [identifier, permission] : manifest.permissions) {
      m["permissions"][identifier] = permission_json(permission);
    }
    m["permission_sets"] = Json::object();
    for (const auto& [identifier, set] : manifest.permission_sets) {
      m["permission_sets"][identifier] = permission_set_json(set);
    }
    out[key] = m;
  }
  return out;
}

Json resolved_access_json(const vireo::ResolvedAccess& access) {
  Json out = Json::object();
  out["allowed_commands"] = grants_json(access.allowed_commands);
  out["denied_commands"] = grants_json(access.denied_commands);
  out["command_scopes"] = Json::object();
  // JSON object keys must be strings, so a numeric scope id such as 7 becomes the key "7".
  for (const auto& [id, scope] : access.command_scopes)
    out["command_scopes"][std::to_string(id)] = scope_json(scope);
  out["global_scopes"] = Json::object();
  for (const auto& [name, scope] : access.global_scopes) out["global_scopes"][name] = scope_json(scope);
  out["app_permissions_declared"] = access.app_permissions_declared;
  return out;
}

Json manifest_json(const vireo::ApplicationManifest& manifest) {
  Json out = Json::object();
  out["configuration"] = configuration_json(manifest.configuration);
  const vireo::PackageDescription& p = manifest.package;
  // The semantic version is split into its five parts instead of being joined back into one
  // string.
  out["package"] = Json{{"display_name", p.display_name},
                        {"version", Json{{"major", p.version.major},
                                         {"minor", p.version.minor},
                                         {"patch", p.version.patch},
                                         {"pre_release", strings(p.version.pre_release)},
                                         {"build_metadata", strings(p.version.build_metadata)}}},
                        {"authors", p.authors},
                        {"description", p.description},
                        {"package_name", p.package_name}};
  // Unlike the other optional fields, a missing icon is written as an explicit null. Only its
  // dimensions are shown, not its pixels.
  if (manifest.default_window_icon) {
    out["default_window_icon"] = Json{{"width", manifest.default_window_icon->width},
                                      {"height", manifest.default_window_icon->height}};
  } else {
    out["default_window_icon"] = nullptr;
  }
  // Only the byte count is shown, keeping binary data out of the dump.
  if (manifest.app_icon_bytes) out["app_icon_bytes"] = Json{{"size", manifest.app_icon_bytes->size()}};
  out["permission_manifests"] = permission_manifests_json(manifest.permission_manifests);
  out["resolved_access"] = resolved_access_json(manifest.resolved_access);
  // get() may be null; assets_json then yields {}.
  out["assets"] = assets_json(manifest.assets.get());
  if (manifest.page_api_scripts) {
    Json lengths = Json::array();
    // Only the length of each script is listed, in order, not its text.
    for (const auto& script : *manifest.page_api_scripts) lengths.push_back(script.size());
    out["page_api_scripts"] = lengths;
  }
  return out;
}

}  // namespace manifest_dump
