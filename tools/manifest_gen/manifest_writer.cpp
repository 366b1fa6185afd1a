#include "manifest_writer.hpp"

#include <map>
#include <sstream>

#include "cpp_text.hpp"

namespace manifest_gen {
namespace {

constexpr std::string_view kHeader =
    R"(// Generated at build time by manifest_gen from manifest/config.json, manifest/capabilities/ and
// the plug-ins' permission definitions (framework/plugins/*/permissions.json). Do not edit: change
// those files instead.
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "manifest_tables.hpp"
#include "velmora/build_manifest.hpp"
#include "vireo/fatal.hpp"
#include "vireo/semver.hpp"
#include "vireo/url.hpp"
#include "vireo/window_icon.hpp"

namespace velmora {
namespace {

using manifest_tables::CommandGrantRow;
using manifest_tables::CommandRow;
using manifest_tables::GlobalScopeRow;
using manifest_tables::GrantRow;
using manifest_tables::ManifestRow;
using manifest_tables::PermissionRow;

)";

std::string optional_string(const std::optional<std::string>& value) {
  return value ? "std::optional<std::string>(" + cpp_string(*value) + ")" : "std::nullopt";
}

std::string string_list(const std::vector<std::string>& values) {
  std::string out = "std::vector<std::string>{";
  for (std::size_t i = 0; i < values.size(); ++i)
    out += (i ? ",\n      " : "\n      ") + cpp_string(values[i]);
  return out + "}";
}

std::string url_expression(const vireo::Url& url) {
  return "vireo::unwrap(vireo::Url::parse(" + cpp_literal(url.text) + "))";
}

std::string bool_text(bool value) {
  return value ? "true" : "false";
}

// A file-scope array of texts, or an empty span when there are none.
class TableWriter {
 public:
  explicit TableWriter(std::ostringstream& out) : out_(out) {}

  std::string texts(const std::string& name, const std::vector<std::string>& values) {
    if (values.empty()) return "{}";
    out_ << "constexpr std::string_view " << name << "[] = {";
    for (std::size_t i = 0; i < values.size(); ++i)
      out_ << (i ? ",\n    " : "\n    ") << cpp_literal(values[i]);
    out_ << "};\n";
    return name;
  }

  // A function that builds the JSON values, or nullptr when there are none to give.
  std::string json_values(const std::string& name, const std::optional<std::vector<nlohmann::json>>& values) {
    if (!values) return "nullptr";
    out_ << "std::vector<nlohmann::json> " << name << "() {\n  std::vector<nlohmann::json> values;\n";
    for (const nlohmann::json& value : *values)
      out_ << "  values.push_back(" << cpp_json(value, "  ") << ");\n";
    out_ << "  return values;\n}\n";
    return "&" + name;
  }

 private:
  std::ostringstream& out_;
};

void write_permission_tables(std::ostringstream& out, const Definitions& definitions) {
  TableWriter tables(out);
  std::vector<std::string> rows;
  std::size_t index = 0;
  for (const auto& [key, plugin] : definitions) {
    const std::string prefix = "kManifest" + std::to_string(index++);
    out << "// " << cpp_literal(key) << ", from " << plugin.file << "\n";
    const std::string default_set = tables.texts(prefix + "DefaultSet", plugin.default_set);
    std::string commands = "{}";
    if (!plugin.commands.empty()) {
      commands = prefix + "Commands";
      out << "constexpr CommandRow " << commands << "[] = {";
      for (std::size_t i = 0; i < plugin.commands.size(); ++i) {
        out << (i ? ",\n    " : "\n    ") << "{" << cpp_literal(plugin.commands[i].stem) << ", "
            << cpp_literal(plugin.commands[i].command) << "}";
      }
      out << "};\n";
    }
    std::string permissions = "{}";
    if (!plugin.extra_permissions.empty()) {
      std::vector<std::string> entries;
      for (std::size_t i = 0; i < plugin.extra_permissions.size(); ++i) {
        const ExtraPermission& p = plugin.extra_permissions[i];
        const std::string name = prefix + "Permission" + std::to_string(i);
        const std::string allowed = tables.texts(name + "CommandsAllowed", p.commands_allowed);
        const std::string denied = tables.texts(name + "CommandsDenied", p.commands_denied);
        const std::string scope_allowed = tables.json_values(
            "manifest" + std::to_string(index - 1) + "_permission" + std::to_string(i) + "_scope_allowed",
            p.scope_allowed);
        const std::string scope_denied = tables.json_values(
            "manifest" + std::to_string(index - 1) + "_permission" + std::to_string(i) + "_scope_denied",
            p.scope_denied);
        const std::string description =
            p.description ? "std::optional<std::string_view>(" + cpp_literal(*p.description) + ")"
                          : "std::nullopt";
        entries.push_back("{" + cpp_literal(p.identifier) + ", " + allowed + ", " + denied + ", " +
                          description + ", " + scope_allowed + ", " + scope_denied + "}");
      }
      permissions = prefix + "Permissions";
      out << "const PermissionRow " << permissions << "[] = {";
      for (std::size_t i = 0; i < entries.size(); ++i) out << (i ? ",\n    " : "\n    ") << entries[i];
      out << "};\n";
    }
    rows.push_back("{" + cpp_literal(key) + ", " + default_set + ", " + permissions + ", " + commands + "}");
    out << "\n";
  }
  out << "// The permission manifests in key order.\nconst ManifestRow kPermissionManifests[] = {";
  for (std::size_t i = 0; i < rows.size(); ++i) out << (i ? ",\n    " : "\n    ") << rows[i];
  out << "};\n\n";
}

std::string write_grant_rows(std::ostringstream& out, const std::string& name,
                             const std::map<std::string, std::vector<std::size_t>>& keys) {
  if (keys.empty()) return "{}";
  out << "constexpr CommandGrantRow " << name << "[] = {";
  bool first = true;
  for (const auto& [key, grants] : keys) {
    for (const std::size_t grant : grants) {
      out << (first ? "\n    " : ",\n    ") << "{" << cpp_literal(key) << ", " << grant << "}";
      first = false;
    }
  }
  out << "};\n";
  return name;
}

void write_access_tables(std::ostringstream& out, const ResolvedGrants& grants) {
  TableWriter tables(out);
  out << "// The resolved access table: one grant per capability.\n";
  std::vector<std::string> grant_rows;
  for (std::size_t i = 0; i < grants.grants.size(); ++i) {
    const Capability& capability = *grants.grants[i];
    out << "// Grant " << i << ": the capability " << cpp_literal(capability.identifier)
        << ", local pages.\n";
    const std::string windows = tables.texts("kGrant" + std::to_string(i) + "Windows", capability.windows);
    const std::string webviews = tables.texts("kGrant" + std::to_string(i) + "Webviews", capability.webviews);
    grant_rows.push_back("{" + windows + ", " + webviews + "}");
  }
  std::string grant_table = "{}";
  if (!grant_rows.empty()) {
    grant_table = "kGrants";
    out << "constexpr GrantRow kGrants[] = {";
    for (std::size_t i = 0; i < grant_rows.size(); ++i) out << (i ? ", " : "") << grant_rows[i];
    out << "};\n";
  }
  const std::string allowed = write_grant_rows(out, "kAllowedCommands", grants.allowed);
  const std::string denied = write_grant_rows(out, "kDeniedCommands", grants.denied);
  std::vector<std::string> scope_rows;
  std::size_t index = 0;
  for (const auto& [plugin, scope] : grants.global_scopes) {
    const std::string stem = "global_scope" + std::to_string(index++);
    const std::string allowed_maker =
        scope.allowed.empty() ? "nullptr" : tables.json_values(stem + "_allowed", scope.allowed);
    const std::string denied_maker =
        scope.denied.empty() ? "nullptr" : tables.json_values(stem + "_denied", scope.denied);
    scope_rows.push_back(std::string("{").append(cpp_literal(plugin)) + ", " + allowed_maker + ", " +
                         denied_maker + "}");
  }
  std::string scope_table = "{}";
  if (!scope_rows.empty()) {
    scope_table = "kGlobalScopes";
    out << "const GlobalScopeRow kGlobalScopes[] = {";
    for (std::size_t i = 0; i < scope_rows.size(); ++i) out << (i ? ",\n    " : "\n    ") << scope_rows[i];
    out << "};\n";
  }
  // No permission manifest is declared for the application's own commands.
  out << "const manifest_tables::AccessTables kAccessTables{" << grant_table << ", " << allowed << ", "
      << denied << ", " << scope_table << ", false};\n\n";
}

void write_page_api_scripts(std::ostringstream& out, const std::vector<std::string>& scripts) {
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    out << "constexpr std::string_view kPageApiScript" << i << "{";
    std::string_view rest = scripts[i];
    if (rest.empty()) out << "\"\"";
    while (!rest.empty()) {
      const auto end = rest.find('\n');
      const std::size_t take = end == std::string_view::npos ? rest.size() : end + 1;
      out << "\n    " << cpp_literal(rest.substr(0, take));
      rest.remove_prefix(take);
    }
    out << ",\n    " << scripts[i].size() << "};\n";
  }
  out << "\n";
}

void write_path_map(std::ostringstream& out, const std::string& field, const vireo::PathMap& map) {
  out << "  configuration.bundle." << field << " = vireo::PathMap{};\n";
  const std::map<std::string, std::string> sorted(map.begin(), map.end());
  for (const auto& [from, to] : sorted) {
    out << "  configuration.bundle." << field << ".emplace(" << cpp_string(from) << ", " << cpp_string(to)
        << ");\n";
  }
}

void write_windows(std::ostringstream& out, const std::vector<WindowModel>& windows) {
  out << "  // The windows: the settings that the configuration gives; every other one keeps its default.\n";
  for (const WindowModel& window : windows) {
    out << "  {\n    vireo::WindowSettings window;\n";
    if (window.label) out << "    window.label = " << cpp_string(*window.label) << ";\n";
    if (window.url) {
      if (window.url->kind == vireo::WindowUrl::Kind::External) {
        out << "    window.url = vireo::WindowUrl{vireo::WindowUrl::Kind::External,\n"
            << "                                  vireo::unwrap(vireo::Url::parse("
            << cpp_literal(window.url->value) << ")).text};\n";
      } else {
        out << "    window.url = vireo::WindowUrl{vireo::WindowUrl::Kind::App, "
            << cpp_string(window.url->value) << "};\n";
      }
    }
    if (window.title) out << "    window.title = " << cpp_string(*window.title) << ";\n";
    if (window.width) out << "    window.width = " << cpp_double(*window.width) << ";\n";
    if (window.height) out << "    window.height = " << cpp_double(*window.height) << ";\n";
    out << "    configuration.windows.push_back(std::move(window));\n  }\n";
  }
}

// The enumerator's name: the configuration's name with an upper-case first letter.
std::string install_mode_kind(vireo::WebviewInstallMode::Kind kind) {
  std::string name(vireo::setting_name(kind));
  if (!name.empty()) name[0] = static_cast<char>(name[0] - 'a' + 'A');
  return name;
}

void write_configuration(std::ostringstream& out, const ConfigModel& model) {
  const vireo::AppConfiguration& c = model.configuration;
  out << "  // The product texts.\n  vireo::AppConfiguration configuration;\n"
      << "  configuration.product_name = " << optional_string(c.product_name) << ";\n"
      << "  configuration.version = " << optional_string(c.version) << ";\n"
      << "  configuration.identifier = " << cpp_string(c.identifier) << ";\n";
  write_windows(out, model.windows);

  out << "  // Application settings.\n"
      << "  configuration.global_page_api = " << bool_text(c.global_page_api) << ";\n";
  if (c.tray_icon) out << "  configuration.tray_icon = " << cpp_json(*c.tray_icon, "  ") << ";\n";
  const vireo::SecuritySettings& s = c.security;
  out << "  configuration.security.csp = " << optional_string(s.csp) << ";\n"
      << "  configuration.security.dev_csp = " << optional_string(s.dev_csp) << ";\n";
  for (const auto& [name, value] : s.headers) {
    out << "  configuration.security.headers.emplace(" << cpp_string(name) << ", " << cpp_string(value)
        << ");\n";
  }
  out << "  configuration.security.capabilities = " << string_list(s.capabilities) << ";\n"
      << "  configuration.security.freeze_csp_additions = " << bool_text(s.freeze_csp_additions) << ";\n"
      << "  configuration.security.asset_protocol.enable = " << bool_text(s.asset_protocol.enable) << ";\n"
      << "  configuration.security.asset_protocol.scope_allow = " << string_list(s.asset_protocol.scope_allow)
      << ";\n"
      << "  configuration.security.pattern = vireo::PagePattern::"
      << (s.pattern == vireo::PagePattern::Isolation ? "Isolation" : "Brownfield") << ";\n";

  const vireo::BuildSettings& b = c.build;
  out << "  // Build settings: the development address and the front-end.\n";
  if (b.development_url)
    out << "  configuration.build.development_url = " << url_expression(*b.development_url) << ";\n";
  if (b.frontend) {
    if (const auto* url = std::get_if<vireo::Url>(&*b.frontend)) {
      out << "  configuration.build.frontend = vireo::Frontend(" << url_expression(*url) << ");\n";
    } else if (const auto* folder = std::get_if<vireo::FrontendFolder>(&*b.frontend)) {
      out << "  configuration.build.frontend = vireo::Frontend(vireo::FrontendFolder{"
          << cpp_string(folder->path) << "});\n";
    } else {
      out << "  configuration.build.frontend = vireo::Frontend("
          << string_list(std::get<vireo::FrontendFiles>(*b.frontend)) << ");\n";
    }
  }
  out << "  configuration.build.runner = " << optional_string(b.runner) << ";\n"
      << "  configuration.build.before_dev_command = " << optional_string(b.before_dev_command) << ";\n"
      << "  configuration.build.before_build_command = " << optional_string(b.before_build_command) << ";\n"
      << "  configuration.build.before_bundle_command = " << optional_string(b.before_bundle_command) << ";\n"
      << "  configuration.build.features = " << string_list(b.features) << ";\n"
      << "  configuration.build.additional_watch_folders = " << string_list(b.additional_watch_folders)
      << ";\n"
      << "  configuration.build.remove_unused_commands = " << bool_text(b.remove_unused_commands) << ";\n";

  const vireo::BundleSettings& u = c.bundle;
  out << "  // Packaging settings: the icons first, then the file maps and texts in their order.\n"
      << "  configuration.bundle.icons = " << string_list(u.icons) << ";\n"
      << "  configuration.bundle.active = " << bool_text(u.active) << ";\n"
      << "  configuration.bundle.targets = "
      << (u.targets ? "std::optional<std::vector<std::string>>(" + string_list(*u.targets) + ")"
                    : "std::nullopt")
      << ";\n"
      << "  configuration.bundle.webview_install_mode = vireo::WebviewInstallMode{\n"
      << "      vireo::WebviewInstallMode::Kind::" << install_mode_kind(u.webview_install_mode.kind) << ", "
      << bool_text(u.webview_install_mode.silent) << ", "
      << optional_string(u.webview_install_mode.fixed_runtime_path) << "};\n"
      << "  configuration.bundle.windows_allow_downgrades = " << bool_text(u.windows_allow_downgrades)
      << ";\n";
  write_path_map(out, "appimage_files", u.appimage_files);
  write_path_map(out, "deb_files", u.deb_files);
  out << "  configuration.bundle.rpm_release = " << cpp_string(u.rpm_release) << ";\n";
  write_path_map(out, "rpm_files", u.rpm_files);
  write_path_map(out, "macos_files", u.macos_files);
  out << "  configuration.bundle.macos_minimum_system_version = "
      << optional_string(u.macos_minimum_system_version) << ";\n"
      << "  configuration.bundle.ios_minimum_system_version = " << cpp_string(u.ios_minimum_system_version)
      << ";\n"
      << "  configuration.bundle.dmg = vireo::DmgLayout{" << u.dmg.window_width << ", " << u.dmg.window_height
      << ", " << u.dmg.app_x << ", " << u.dmg.app_y << ", " << u.dmg.applications_x << ", "
      << u.dmg.applications_y << "};\n"
      << "  configuration.bundle.macos_hardened_runtime = " << bool_text(u.macos_hardened_runtime) << ";\n"
      << "  configuration.bundle.android_min_sdk_version = " << u.android_min_sdk_version << ";\n";

  out << "  // Plug-in settings: a plug-in without an entry is given JSON null.\n"
      << "  configuration.plugin_settings = std::unordered_map<std::string, nlohmann::json>{};\n";
  const std::map<std::string, nlohmann::json> plugins(c.plugin_settings.begin(), c.plugin_settings.end());
  for (const auto& [name, settings] : plugins) {
    out << "  configuration.plugin_settings.emplace(" << cpp_string(name) << ", " << cpp_json(settings, "  ")
        << ");\n";
  }
}

void write_builder(std::ostringstream& out, const ManifestSources& sources) {
  const PackageModel& p = sources.config.package;
  out << "}  // namespace\n\n"
      << "vireo::ApplicationManifest build_application_manifest(const vireo::EmbeddedAssetMap& assets) {\n";
  write_configuration(out, sources.config);
  out << "  // The application's files, read from the embedded tables on request.\n"
      << "  auto asset_source = std::make_shared<vireo::EmbeddedAssetSource>(assets);\n"
      << "  // The window icon; a failure to read it leaves it absent.\n"
      << "  std::optional<vireo::RgbaImage> default_window_icon = vireo::load_default_window_icon();\n"
      << "  vireo::PackageDescription package{" << cpp_string(p.display_name) << ",\n"
      << "                                    vireo::unwrap(vireo::SemanticVersion::parse("
      << cpp_literal(p.version) << ")),\n"
      << "                                    " << cpp_string(p.authors) << ",\n"
      << "                                    " << cpp_string(p.description) << ",\n"
      << "                                    " << cpp_string(p.package_name) << "};\n"
      << "  auto permission_manifests = manifest_tables::build_permission_manifests(kPermissionManifests);\n"
      << "  auto resolved_access = manifest_tables::build_resolved_access(kAccessTables);\n"
      << "  std::vector<std::string> page_api_scripts;\n";
  for (std::size_t i = 0; i < sources.page_api_scripts.size(); ++i) {
    out << "  page_api_scripts.emplace_back(kPageApiScript" << i << ");\n";
  }
  out << "  return vireo::ApplicationManifest{std::move(configuration),\n"
      << "                                    std::move(asset_source),\n"
      << "                                    std::move(default_window_icon),\n"
      << "                                    std::nullopt,\n"
      << "                                    std::move(package),\n"
      << "                                    std::move(permission_manifests),\n"
      << "                                    std::move(resolved_access),\n"
      << "                                    "
      << (sources.config.configuration.global_page_api ? "std::move(page_api_scripts)" : "std::nullopt")
      << "};\n"
      << "}\n\n}  // namespace velmora\n";
}

}  // namespace

std::string write_manifest_source(const ManifestSources& sources) {
  std::ostringstream out;
  out << kHeader;
  write_permission_tables(out, sources.definitions);
  write_access_tables(out, sources.grants);
  write_page_api_scripts(out, sources.page_api_scripts);
  write_builder(out, sources);
  return std::move(out).str();
}

}  // namespace manifest_gen
