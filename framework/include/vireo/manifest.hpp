// The application manifest: everything the application hands to the framework's build.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "vireo/access.hpp"
#include "vireo/assets.hpp"
#include "vireo/ordered_map.hpp"
#include "vireo/permissions.hpp"
#include "vireo/semver.hpp"
#include "vireo/url.hpp"
#include "vireo/window_settings.hpp"

namespace vireo {

enum class PagePattern { Brownfield, Isolation };

struct AssetProtocolSettings {
  bool enable = false;
  std::vector<std::string> scope_allow;  // allowed paths; empty allows none
  friend bool operator==(const AssetProtocolSettings&, const AssetProtocolSettings&) = default;
};

struct SecuritySettings {
  std::optional<std::string> csp;
  std::optional<std::string> dev_csp;
  std::map<std::string, std::string> headers;  // extra response headers for served pages
  std::vector<std::string> capabilities;       // further capabilities
  bool freeze_csp_additions = false;           // stops the framework adding CSP data to served files
  AssetProtocolSettings asset_protocol;
  PagePattern pattern = PagePattern::Brownfield;
  friend bool operator==(const SecuritySettings&, const SecuritySettings&) = default;
};

// The front-end: an address, a folder, or a list of files.
struct FrontendFolder {
  std::string path;
  friend bool operator==(const FrontendFolder&, const FrontendFolder&) = default;
};
using FrontendFiles = std::vector<std::string>;
using Frontend = std::variant<Url, FrontendFolder, FrontendFiles>;

struct BuildSettings {
  std::optional<Url> development_url;
  std::optional<Frontend> frontend;
  std::optional<std::string> runner;
  std::optional<std::string> before_dev_command;
  std::optional<std::string> before_build_command;
  std::optional<std::string> before_bundle_command;
  std::vector<std::string> features;
  std::vector<std::string> additional_watch_folders;
  bool remove_unused_commands = true;  // the one build switch that is on; nothing at run time reads it
  friend bool operator==(const BuildSettings&, const BuildSettings&) = default;
};

// WebView2 installation mode: only FixedRuntime carries a folder path.
struct WebviewInstallMode {
  enum class Kind { Skip, DownloadBootstrapper, EmbedBootstrapper, OfflineInstaller, FixedRuntime };
  Kind kind = Kind::DownloadBootstrapper;
  bool silent = true;
  std::optional<std::string> fixed_runtime_path;
  friend bool operator==(const WebviewInstallMode&, const WebviewInstallMode&) = default;
};

// The configuration's names; each is its enumerator's name with a lower-case first letter.
template <>
struct SettingNames<WebviewInstallMode::Kind> {
  using Kind = WebviewInstallMode::Kind;
  static constexpr std::pair<std::string_view, Kind> kAll[] = {
      {"skip", Kind::Skip},
      {"downloadBootstrapper", Kind::DownloadBootstrapper},
      {"embedBootstrapper", Kind::EmbedBootstrapper},
      {"offlineInstaller", Kind::OfflineInstaller},
      {"fixedRuntime", Kind::FixedRuntime}};
};

struct DmgLayout {
  std::uint32_t window_width = 660, window_height = 400;
  std::uint32_t app_x = 180, app_y = 170;
  std::uint32_t applications_x = 480, applications_y = 170;
  friend bool operator==(const DmgLayout&, const DmgLayout&) = default;
};

using PathMap = std::unordered_map<std::string, std::string>;

struct BundleSettings {
  bool active = true;
  std::optional<std::vector<std::string>> targets;  // nothing: all package kinds
  std::vector<std::string> icons;
  WebviewInstallMode webview_install_mode;
  bool windows_allow_downgrades = true;
  PathMap appimage_files;
  PathMap deb_files;
  std::string rpm_release = "1";
  PathMap rpm_files;
  PathMap macos_files;
  std::optional<std::string> macos_minimum_system_version = "10.13";
  DmgLayout dmg;
  bool macos_hardened_runtime = true;
  std::string ios_minimum_system_version = "15.0";
  std::uint32_t android_min_sdk_version = 24;
  friend bool operator==(const BundleSettings&, const BundleSettings&) = default;
};

struct AppConfiguration {
  // Product
  std::optional<std::string> product_name;
  std::optional<std::string> version;
  std::string identifier;
  // Application
  std::vector<WindowSettings> windows;
  bool global_page_api = false;
  std::optional<nlohmann::json> tray_icon;
  SecuritySettings security;
  // Build
  BuildSettings build;
  // Bundle
  BundleSettings bundle;
  // Plug-in settings
  std::unordered_map<std::string, nlohmann::json> plugin_settings;
};

struct PackageDescription {
  std::string display_name;
  SemanticVersion version;
  std::string authors;
  std::string description;
  std::string package_name;
  friend bool operator==(const PackageDescription&, const PackageDescription&) = default;
};

// 4 bytes a pixel (red, green, blue, alpha), rows top to bottom, packed.
struct RgbaImage {
  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const RgbaImage&, const RgbaImage&) = default;
};

struct ApplicationManifest {
  AppConfiguration configuration;
  std::shared_ptr<AssetSource> assets;
  std::optional<RgbaImage> default_window_icon;
  std::optional<std::vector<std::uint8_t>> app_icon_bytes;
  PackageDescription package;
  OrderedMap<std::string, PermissionManifest> permission_manifests;
  ResolvedAccess resolved_access;
  std::optional<std::vector<std::string>> page_api_scripts;
};

}  // namespace vireo
