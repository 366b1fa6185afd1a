/*
 * Reads the application's JSON configuration file into a ConfigModel holding the
 * vireo::AppConfiguration, the window list and the package description. read_config walks the
 * top-level object one section at a time, giving each section its own JsonObjectReader, and every
 * reader has finish called on it after its last read. Most settings take the current value in the
 * output struct as their default, so a missing key leaves that value unchanged. When a product
 * site address is passed in, it replaces the address of the main window. The version is checked
 * last, after every section has been read and finished.
 */
#include "config_model.hpp"

#include "definition_error.hpp"
#include "json_file.hpp"
#include "json_object_reader.hpp"
#include "vireo/semver.hpp"

namespace manifest_gen {
namespace {

constexpr std::string_view kMainWindow = "main";

// A parse failure is reported against key, giving the offending text and the parser's own message.
vireo::Url parse_url(JsonObjectReader& reader, std::string_view key, const std::string& text) {
  auto url = vireo::Url::parse(text);
  if (!url.ok()) reader.fail(key, "\"" + text + "\" is not an address: " + url.error().debug);
  return std::move(url).value();
}

// "scheme:..." is an address; anything else is a path of the application's own origin.
bool has_scheme(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  auto is_alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!is_alpha(text[0])) return false;
  for (char c : text.substr(1, colon - 1)) {
    if (!is_alpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

vireo::WindowUrl window_url(JsonObjectReader& reader, std::string_view key, const std::string& text) {
  // App paths are kept exactly as written; external addresses are stored in their parsed form.
  if (!has_scheme(text)) return vireo::WindowUrl{vireo::WindowUrl::Kind::App, text};
  return vireo::WindowUrl{vireo::WindowUrl::Kind::External, parse_url(reader, key, text).text};
}

WindowModel read_window(const nlohmann::json& value, const std::string& where) {
  JsonObjectReader reader(value, where);
  WindowModel window;
  window.label = reader.optional_string("label");
  if (auto url = reader.optional_string("url")) window.url = window_url(reader, "url", *url);
  window.title = reader.optional_string("title");
  // Width and height are set only when the key is present, so a missing key keeps WindowModel's
  // default.
  if (reader.member("width") != nullptr) window.width = reader.number("width", 0);
  if (reader.member("height") != nullptr) window.height = reader.number("height", 0);
  reader.finish(
      "is not one of the window settings that the manifest carries (label, url, title, width, height)");
  return window;
}

void read_windows(JsonObjectReader& app, ConfigModel& model, const std::optional<std::string>& app_url) {
  const nlohmann::json* windows = app.member("windows");
  if (windows != nullptr) {
    if (!windows->is_array()) app.fail("windows", "expected a list of windows");
    for (std::size_t i = 0; i < windows->size(); ++i) {
      model.windows.push_back(
          read_window((*windows)[i], app.path("windows") + "[" + std::to_string(i) + "]"));
    }
  }
  // With no product site, the windows stay exactly as the configuration gave them.
  if (!app_url) return;
  // The product site is always an address of its own, never a page of the application.
  auto site = vireo::Url::parse(*app_url);
  if (!site.ok()) {
    throw DefinitionError("the product site \"" + *app_url + "\" is not an address: " + site.error().debug);
  }
  for (WindowModel& window : model.windows) {
    // A window with no label counts as "main". Only the first match is changed: for windows
    // [{label:"a"}, {}], the second one gets the site.
    if (window.label.value_or(std::string(kMainWindow)) == kMainWindow) {
      window.url = vireo::WindowUrl{vireo::WindowUrl::Kind::External, site->text};
      return;
    }
  }
  // Reached when no window qualifies, including when the windows list is empty or missing.
  app.fail("windows", "has no window \"main\" to show the product site");
}

void read_security(JsonObjectReader security, vireo::SecuritySettings& out) {
  out.csp = security.optional_string("csp");
  out.dev_csp = security.optional_string("devCsp");
  for (auto& [name, value] : security.string_map("headers")) out.headers.emplace(name, value);
  out.capabilities = security.strings("capabilities");
  // The default passed in is the field's current value, so a missing key keeps it.
  out.freeze_csp_additions = security.boolean("freezeCspAdditions", out.freeze_csp_additions);
  JsonObjectReader asset_protocol = security.object("assetProtocol");
  out.asset_protocol.enable = asset_protocol.boolean("enable", out.asset_protocol.enable);
  out.asset_protocol.scope_allow = asset_protocol.strings("scope");
  asset_protocol.finish();
  // A missing pattern means brownfield; any other text is rejected.
  const std::string pattern = security.string("pattern", "brownfield");
  if (pattern == "brownfield") {
    out.pattern = vireo::PagePattern::Brownfield;
  } else if (pattern == "isolation") {
    out.pattern = vireo::PagePattern::Isolation;
  } else {
    security.fail("pattern", "expected \"brownfield\" or \"isolation\"");
  }
  security.finish();
}

void read_build(JsonObjectReader build, vireo::BuildSettings& out) {
  if (auto dev = build.optional_string("devUrl")) out.development_url = parse_url(build, "devUrl", *dev);
  if (const nlohmann::json* frontend = build.member("frontendDist")) {
    if (frontend->is_string()) {
      const auto text = frontend->get<std::string>();
      if (text.starts_with("http://") || text.starts_with("https://")) {
        out.frontend = parse_url(build, "frontendDist", text);
      } else {
        out.frontend = vireo::FrontendFolder{text};
      }
    } else if (frontend->is_array()) {
      out.frontend = build.strings("frontendDist");
    } else {
      build.fail("frontendDist", "expected an address, a folder or a list of files");
    }
  }
  out.runner = build.optional_string("runner");
  out.before_dev_command = build.optional_string("beforeDevCommand");
  out.before_build_command = build.optional_string("beforeBuildCommand");
  out.before_bundle_command = build.optional_string("beforeBundleCommand");
  out.features = build.strings("features");
  out.additional_watch_folders = build.strings("additionalWatchFolders");
  out.remove_unused_commands = build.boolean("removeUnusedCommands", out.remove_unused_commands);
  build.finish();
}

void read_path_map(JsonObjectReader& reader, vireo::PathMap& out) {
  for (auto& [from, to] : reader.string_map("files")) out.emplace(from, to);
}

void read_install_mode(JsonObjectReader mode, vireo::WebviewInstallMode& out) {
  using Kind = vireo::WebviewInstallMode::Kind;
  const std::string type = mode.string("type", "downloadBootstrapper");
  if (const auto kind = vireo::parse_setting_name<Kind>(type)) {
    out.kind = *kind;
  } else {
    mode.fail("type", "is not a WebView2 installation mode");
  }
  out.silent = mode.boolean("silent", out.silent);
  out.fixed_runtime_path = mode.optional_string("path");
  // A path must appear exactly when the mode is FixedRuntime. Fixed-runtime without a path fails,
  // and so does any other mode with a path.
  if ((out.kind == Kind::FixedRuntime) != out.fixed_runtime_path.has_value()) {
    mode.fail("path", "a folder path goes with the fixed-runtime mode, and only with it");
  }
  mode.finish();
}

void read_bundle(JsonObjectReader bundle, vireo::BundleSettings& out) {
  out.active = bundle.boolean("active", out.active);
  if (const nlohmann::json* targets = bundle.member("targets")) {
    // "all" is stored as an empty optional, meaning every package target.
    if (*targets == "all") {
      out.targets = std::nullopt;
    } else if (targets->is_array()) {
      out.targets = bundle.strings("targets");
    } else {
      bundle.fail("targets", "expected \"all\" or a list of package kinds");
    }
  }
  out.icons = bundle.strings("icons");

  // Nested readers are each finished before their parent, from the innermost level out.
  JsonObjectReader windows = bundle.object("windows");
  out.windows_allow_downgrades = windows.boolean("allowDowngrades", out.windows_allow_downgrades);
  read_install_mode(windows.object("webviewInstallMode"), out.webview_install_mode);
  windows.finish();

  JsonObjectReader linux_settings = bundle.object("linux");
  JsonObjectReader appimage = linux_settings.object("appimage");
  read_path_map(appimage, out.appimage_files);
  appimage.finish();
  JsonObjectReader deb = linux_settings.object("deb");
  read_path_map(deb, out.deb_files);
  deb.finish();
  JsonObjectReader rpm = linux_settings.object("rpm");
  out.rpm_release = rpm.string("release", out.rpm_release);
  read_path_map(rpm, out.rpm_files);
  rpm.finish();
  linux_settings.finish();

  JsonObjectReader macos = bundle.object("macOS");
  read_path_map(macos, out.macos_files);
  // Set only when the key is present, so the struct's default survives a missing key.
  if (macos.member("minimumSystemVersion") != nullptr) {
    out.macos_minimum_system_version = macos.optional_string("minimumSystemVersion");
  }
  out.macos_hardened_runtime = macos.boolean("hardenedRuntime", out.macos_hardened_runtime);
  JsonObjectReader dmg = macos.object("dmg");
  JsonObjectReader window_size = dmg.object("windowSize");
  out.dmg.window_width = window_size.uint32("width", out.dmg.window_width);
  out.dmg.window_height = window_size.uint32("height", out.dmg.window_height);
  window_size.finish();
  JsonObjectReader app_position = dmg.object("appPosition");
  out.dmg.app_x = app_position.uint32("x", out.dmg.app_x);
  out.dmg.app_y = app_position.uint32("y", out.dmg.app_y);
  app_position.finish();
  JsonObjectReader folder_position = dmg.object("applicationFolderPosition");
  out.dmg.applications_x = folder_position.uint32("x", out.dmg.applications_x);
  out.dmg.applications_y = folder_position.uint32("y", out.dmg.applications_y);
  folder_position.finish();
  dmg.finish();
  macos.finish();

  JsonObjectReader ios = bundle.object("iOS");
  out.ios_minimum_system_version = ios.string("minimumSystemVersion", out.ios_minimum_system_version);
  ios.finish();
  JsonObjectReader android = bundle.object("android");
  out.android_min_sdk_version = android.uint32("minSdkVersion", out.android_min_sdk_version);
  android.finish();
  bundle.finish();
}

}  // namespace

// read_json_file loads the file, and its path names the root reader for error messages. Sections
// are read in a fixed order: build, app, bundle, plugins, package.
ConfigModel read_config(const std::filesystem::path& file, const std::optional<std::string>& app_url) {
  const nlohmann::json value = read_json_file(file);
  JsonObjectReader root(value, file.string());
  ConfigModel model;
  vireo::AppConfiguration& c = model.configuration;
  c.product_name = root.optional_string("productName");
  c.version = root.optional_string("version");
  c.identifier = root.required_string("identifier");

  read_build(root.object("build"), c.build);

  JsonObjectReader app = root.object("app");
  c.global_page_api = app.boolean("globalPageApi", c.global_page_api);
  // A trayIcon of null is treated the same as a missing key.
  if (const nlohmann::json* tray = app.member("trayIcon"); tray != nullptr && !tray->is_null())
    c.tray_icon = *tray;
  // Windows are read before app.finish is called, and read_windows may still report against
  // "windows".
  read_windows(app, model, app_url);
  read_security(app.object("security"), c.security);
  app.finish();

  read_bundle(root.object("bundle"), c.bundle);

  if (const nlohmann::json* plugins = root.member("plugins")) {
    if (!plugins->is_object()) root.fail("plugins", "expected an object of plug-in settings");
    // Plug-in settings are kept as raw JSON, one entry per key.
    for (const auto& [name, settings] : plugins->items()) c.plugin_settings.emplace(name, settings);
  }

  JsonObjectReader package = root.object("package");
  // displayName defaults to productName, and is empty if neither is given.
  model.package.display_name = package.string("displayName", c.product_name.value_or(""));
  model.package.authors = package.string("authors", "");
  model.package.description = package.string("description", "");
  model.package.package_name = package.required_string("packageName");
  package.finish();
  root.finish();

  // version is read as optional above but is required here, because the package version is made
  // from it.
  if (!c.version) root.fail("version", "missing: the package version is made from it");
  // The text must parse as a semantic version; for example, "1.2" is rejected with the parser's
  // message.
  if (auto version = vireo::SemanticVersion::parse(*c.version); !version.ok()) {
    root.fail("version", "\"" + *c.version + "\" is not a semantic version: " + version.error().debug);
  }
  model.package.version = *c.version;
  return model;
}

}  // namespace manifest_gen
