// The generated configuration, package description and page API scripts.
#include <gtest/gtest.h>

#include "app_manifest.hpp"
#include "file_text.hpp"

namespace {

using manifest_test::app_manifest;
using manifest_test::file_text;

TEST(Configuration, ProductTexts) {
  // Every test here reads the one shared manifest, so all of them see the same built
  // configuration.
  const vireo::AppConfiguration& c = app_manifest().configuration;
  EXPECT_EQ(c.product_name, "Velmora");
  EXPECT_EQ(c.version, "1.0.0");
  EXPECT_EQ(c.identifier, "app.velmora.windows");
}

// The window "main" differs from the window-settings defaults in url, title, width and height only.
TEST(Configuration, OneWindowMainShowingTheProductSite) {
  const vireo::AppConfiguration& c = app_manifest().configuration;
  // The ASSERT guards the c.windows[0] access below.
  ASSERT_EQ(c.windows.size(), 1U);
  const vireo::WindowSettings& window = c.windows[0];
  EXPECT_EQ(window.label, "main");
  EXPECT_TRUE(window.create);
  EXPECT_EQ(window.url.kind, vireo::WindowUrl::Kind::External);
  // The expected value is what Url::parse produces from the build's URL text, not the raw text.
  // The parse result is dereferenced, so it must succeed.
  EXPECT_EQ(window.url.value, vireo::Url::parse(VELMORA_APP_URL_TEXT)->text);
  EXPECT_EQ(window.title, "Velmora");
  EXPECT_EQ(window.width, 1280.0);
  EXPECT_EQ(window.height, 800.0);

  // This starts from a default WindowSettings and sets only the four fields that differ. Any other
  // field that departs from its default then makes the equality fail.
  vireo::WindowSettings expected;
  expected.url = window.url;
  expected.title = "Velmora";
  expected.width = 1280;
  expected.height = 800;
  EXPECT_EQ(window, expected);
}

TEST(Configuration, ApplicationAndBuildSettings) {
  const vireo::AppConfiguration& c = app_manifest().configuration;
  EXPECT_TRUE(c.global_page_api);
  EXPECT_FALSE(c.tray_icon.has_value());
  EXPECT_EQ(c.security, vireo::SecuritySettings{});  // no CSP, no headers, no capabilities, plain bridge

  ASSERT_TRUE(c.build.development_url.has_value());
  EXPECT_EQ(c.build.development_url->scheme, "http");
  EXPECT_EQ(c.build.development_url->host, "localhost");
  EXPECT_EQ(c.build.development_url->port, 1420);
  EXPECT_EQ(c.build.development_url->path, "/");
  // A folder, not an address: the local-caller test then uses the application's own origin.
  ASSERT_TRUE(c.build.frontend.has_value());
  ASSERT_TRUE(std::holds_alternative<vireo::FrontendFolder>(*c.build.frontend));
  EXPECT_EQ(std::get<vireo::FrontendFolder>(*c.build.frontend).path, "../dist");
  // One OR over all four optional commands fails if any of them is set.
  EXPECT_FALSE(c.build.runner || c.build.before_dev_command || c.build.before_build_command ||
               c.build.before_bundle_command);
  EXPECT_TRUE(c.build.features.empty());
  EXPECT_TRUE(c.build.additional_watch_folders.empty());
  EXPECT_TRUE(c.build.remove_unused_commands);
  EXPECT_TRUE(c.plugin_settings.empty());
}

TEST(Configuration, BundleSettings) {
  const vireo::BundleSettings& b = app_manifest().configuration.bundle;
  // Vector equality compares element by element, so the order of the icons matters.
  const std::vector<std::string> icons{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                       "icons/icon.icns", "icons/icon.ico"};
  EXPECT_EQ(b.icons, icons);
  EXPECT_EQ(
      b.webview_install_mode,
      (vireo::WebviewInstallMode{vireo::WebviewInstallMode::Kind::DownloadBootstrapper, true, std::nullopt}));
  EXPECT_TRUE(b.active);
  EXPECT_FALSE(b.targets.has_value());  // all package kinds
  EXPECT_TRUE(b.windows_allow_downgrades);
  EXPECT_EQ(b.rpm_release, "1");
  EXPECT_EQ(b.macos_minimum_system_version, "10.13");
  // The six numbers must be listed in DmgLayout's member order.
  EXPECT_EQ(b.dmg, (vireo::DmgLayout{660, 400, 180, 170, 480, 170}));
  EXPECT_TRUE(b.macos_hardened_runtime);
  EXPECT_EQ(b.ios_minimum_system_version, "15.0");
  EXPECT_EQ(b.android_min_sdk_version, 24U);
  EXPECT_TRUE(b.appimage_files.empty() && b.deb_files.empty() && b.rpm_files.empty() &&
              b.macos_files.empty());
}

TEST(Manifest, PackageDescription) {
  const vireo::ApplicationManifest& m = app_manifest();
  EXPECT_EQ(m.package.display_name, "Velmora");
  // Requires the two to be the same value, not merely both "Velmora".
  EXPECT_EQ(m.package.display_name, m.configuration.product_name);
  // The two trailing members must be empty, since the whole SemanticVersion value is compared.
  EXPECT_EQ(m.package.version, (vireo::SemanticVersion{1, 0, 0, {}, {}}));
  EXPECT_EQ(m.package.authors, "you");
  EXPECT_EQ(m.package.description, "A Vireo App");
  EXPECT_EQ(m.package.package_name, "velmora-windows");
}

TEST(Manifest, RecordFields) {
  const vireo::ApplicationManifest& m = app_manifest();
  ASSERT_NE(m.assets, nullptr);
  EXPECT_TRUE(m.assets->iterate().empty());  // built over an asset map without files
  EXPECT_FALSE(m.app_icon_bytes.has_value());
  // These counts are exact, so adding or removing any permission manifest or allowed command
  // breaks this test. The same numbers are checked in the dump-tool test.
  EXPECT_EQ(m.permission_manifests.size(), 11U);
  EXPECT_EQ(m.resolved_access.allowed_commands.size(), 94U);
}

// The framework's bundle first, then the opener's, each exactly as its file holds it.
TEST(Manifest, PageApiScriptsAreTheTwoScriptFiles) {
  const auto& scripts = app_manifest().page_api_scripts;
  ASSERT_TRUE(scripts.has_value());
  ASSERT_EQ(scripts->size(), 2U);
  // file_text returns an empty string for a file it cannot read. The two non-empty checks below
  // keep this equality from passing when both sides are empty.
  EXPECT_EQ((*scripts)[0], file_text(VIREO_PAGE_API_BUNDLE));
  EXPECT_EQ((*scripts)[1], file_text(VELMORA_SOURCE_DIR "/framework/plugins/opener/page-api.js"));
  EXPECT_FALSE((*scripts)[0].empty());
  EXPECT_FALSE((*scripts)[1].empty());
}

}  // namespace
