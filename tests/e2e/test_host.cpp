// A small program linked with Vireo for end-to-end tests: the application's real manifest (access
// table, page scripts) and router, with one window on the address given, and the application's own
// origin served from a directory of test pages instead of the embedded welcome page.
//
//   vireo_test_host <url> [--label <label>] [--title <title>] [--pages <dir>] [--inject <script>]
//                         [--print-key]
//
// --inject adds a script that every frame runs at document start, as a plug-in's page script would,
// so that a test can drive a page it does not own (the embedded welcome page).
//
// A <url> without "://" (or under vireo://localhost/) is a path of the application's own origin.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "embedded_assets.hpp"
#include "route_command.hpp"
#include "velmora/build_manifest.hpp"
#include "vireo/app.hpp"
#include "vireo/fatal.hpp"
#include "vireo/plugins/opener.hpp"

namespace {

std::optional<std::string> read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return std::move(text).str();
}

// Test pages from a directory; "/x.html" is <dir>/x.html. Nothing outside the directory is served.
class DirectoryAssetSource final : public vireo::AssetSource {
 public:
  explicit DirectoryAssetSource(std::filesystem::path root) : root_(std::move(root)) {}
  void prepare(vireo::AppHandle&) override {}
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override {
    if (key.find("..") != std::string_view::npos || key.empty() || key.front() != '/') return std::nullopt;
    auto text = read_text(root_ / std::string(key.substr(1)));
    if (!text) return std::nullopt;
    return std::vector<std::uint8_t>(text->begin(), text->end());
  }
  std::vector<std::pair<std::string_view, vireo::StoredBytes>> iterate() const override { return {}; }
  std::vector<vireo::ScriptHash> script_hashes(std::string_view) const override { return {}; }

 private:
  std::filesystem::path root_;
};

// Carries a test's driver script into every page, the way plug-ins carry theirs.
class InjectedScriptPlugin final : public vireo::Plugin {
 public:
  explicit InjectedScriptPlugin(std::string script) : script_(std::move(script)) {}
  std::string_view name() const override { return "test-driver"; }
  std::optional<std::string> initialization_script() const override { return script_; }
  vireo::Status initialize(vireo::AppHandle&, const nlohmann::json&) override { return vireo::ok_status(); }
  bool handle(std::string_view, vireo::CommandCall&, vireo::AppHandle&) override { return false; }

 private:
  std::string script_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <url> [--label L] [--title T] [--pages DIR] [--print-key]\n", argv[0]);
    return 2;
  }
  vireo::ApplicationManifest manifest = velmora::build_application_manifest(velmora::embedded_asset_map());
  vireo::WindowSettings window;
  const std::string url = argv[1];
  constexpr std::string_view kAppPrefix = "vireo://localhost/";
  if (url.rfind(kAppPrefix, 0) == 0) {
    window.url = {vireo::WindowUrl::Kind::App, url.substr(kAppPrefix.size())};
  } else if (const auto scheme_end = url.find("://");
             scheme_end == std::string::npos || url.find_first_of("/?#") < scheme_end) {
    window.url = {vireo::WindowUrl::Kind::App, url};
  } else {
    window.url = {vireo::WindowUrl::Kind::External, url};
  }
  window.title = "Vireo Test Host";
  window.width = 1280;
  window.height = 800;
  bool print_key = false;
  std::optional<std::string> injected;
  for (int i = 2; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--print-key") {
      print_key = true;
    } else if (i + 1 < argc && option == "--label") {
      window.label = argv[++i];
    } else if (i + 1 < argc && option == "--title") {
      window.title = argv[++i];
    } else if (i + 1 < argc && option == "--inject") {
      injected = read_text(argv[++i]).value_or("");
    } else if (i + 1 < argc && option == "--pages") {
      manifest.assets = std::make_shared<DirectoryAssetSource>(argv[++i]);
    }
  }
  manifest.configuration.identifier = "dev.vireo.testhost";
  manifest.configuration.windows = {window};

  vireo::Builder builder;
  builder.plugin(vireo::opener::create_plugin());
  builder.command_router(std::make_unique<velmora::RouteCommand>());
  if (injected) builder.plugin(std::make_unique<InjectedScriptPlugin>(*injected));
  if (print_key) {
    std::printf("invoke-key %s\n", builder.invoke_key().c_str());
    std::fflush(stdout);
  }
  auto app = vireo::build(std::move(builder), std::move(manifest));
  if (!app) vireo::fatal_stop("error while running vireo application: " + app.error().debug);
  return app->run();
}
