// A small program linked with Vireo for end-to-end tests: the application's real manifest (access
// table, page scripts) and router, with one window on the address given, and the application's own
// origin served from a directory of test pages instead of the embedded welcome page.
//
//   vireo_test_host <url> [--label <label>] [--title <title>] [--pages <dir>] [--print-key] [--devtools]
//
// A <url> without "://" (or under vireo://localhost/) is a path of the application's own origin.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "embedded_assets.hpp"
#include "route_command.hpp"
#include "velmora/build_manifest.hpp"
#include "vireo/app.hpp"
#include "vireo/fatal.hpp"
#include "vireo/plugins/opener.hpp"

namespace {

// Test pages from a directory; "/x.html" is <dir>/x.html. Nothing outside the directory is served.
class DirectoryAssetSource final : public vireo::AssetSource {
 public:
  explicit DirectoryAssetSource(std::filesystem::path root) : root_(std::move(root)) {}
  void prepare(vireo::AppHandle&) override {}
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override {
    if (key.find("..") != std::string_view::npos || key.empty() || key.front() != '/') return std::nullopt;
    std::ifstream in(root_ / std::string(key.substr(1)), std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::pair<std::string_view, vireo::StoredBytes>> iterate() const override { return {}; }
  std::vector<vireo::ScriptHash> script_hashes(std::string_view) const override { return {}; }

 private:
  std::filesystem::path root_;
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
  } else if (url.find("://") == std::string::npos) {
    window.url = {vireo::WindowUrl::Kind::App, url};
  } else {
    window.url = {vireo::WindowUrl::Kind::External, url};
  }
  window.title = "Vireo Test Host";
  window.width = 1280;
  window.height = 800;
  bool print_key = false;
  for (int i = 2; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--print-key") {
      print_key = true;
    } else if (option == "--devtools") {
      window.devtools = true;
    } else if (i + 1 < argc && option == "--label") {
      window.label = argv[++i];
    } else if (i + 1 < argc && option == "--title") {
      window.title = argv[++i];
    } else if (i + 1 < argc && option == "--pages") {
      manifest.assets = std::make_shared<DirectoryAssetSource>(argv[++i]);
    }
  }
  manifest.configuration.identifier = "dev.vireo.testhost";
  manifest.configuration.windows = {window};

  vireo::Builder builder;
  builder.plugin(vireo::opener::create_plugin());
  builder.command_router(std::make_unique<velmora::RouteCommand>());
  if (print_key) {
    std::printf("invoke-key %s\n", builder.invoke_key().c_str());
    std::fflush(stdout);
  }
  auto app = vireo::build(std::move(builder), std::move(manifest));
  if (!app) vireo::fatal_stop("error while running vireo application: " + app.error().debug);
  return app->run();
}
