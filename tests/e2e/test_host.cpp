// A small program linked with Vireo for end-to-end tests: the application's real manifest (access
// table, page scripts) and router, with one window on the address given, and the application's own
// origin served from a directory of test pages instead of the embedded welcome page.
//
//   vireo_test_host <url> [--label <label>] [--title <title>] [--pages <dir>] [--print-key]
//                   [--second-window <url>] [--grant-window <label>] [--native-echo]
//
// A <url> without "://" (or under vireo://localhost/) is a path of the application's own origin.
// --second-window opens a second window, labelled "second", on <url>. The access table grants the
// window "main" only; --grant-window adds <label> to the windows of every grant, so that pages in
// two windows can both call plug-in commands. --native-echo adds a native listener of the event
// "native-ping" that emits "native-pong" with {"received": <payload>} to every listener.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "embedded_assets.hpp"
#include "route_command.hpp"
#include "velmora/build_manifest.hpp"
#include "vireo/app.hpp"
#include "vireo/events.hpp"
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

vireo::WindowUrl parse_window_url(const std::string& url) {
  constexpr std::string_view kAppPrefix = "vireo://localhost/";
  if (url.rfind(kAppPrefix, 0) == 0) return {vireo::WindowUrl::Kind::App, url.substr(kAppPrefix.size())};
  if (url.find("://") == std::string::npos) return {vireo::WindowUrl::Kind::App, url};
  return {vireo::WindowUrl::Kind::External, url};
}

void grant_window(vireo::ApplicationManifest& manifest, const std::string& label) {
  auto pattern = vireo::LabelPattern::compile(label);
  if (!pattern) vireo::fatal_stop("bad --grant-window label: " + pattern.error().debug);
  for (auto& [key, grants] : manifest.resolved_access.allowed_commands) {
    for (auto& grant : grants) grant.window_patterns.push_back(*pattern);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <url> [--label L] [--title T] [--pages DIR] [--print-key]\n", argv[0]);
    return 2;
  }
  vireo::ApplicationManifest manifest = velmora::build_application_manifest(velmora::embedded_asset_map());
  vireo::WindowSettings window;
  window.url = parse_window_url(argv[1]);
  window.title = "Vireo Test Host";
  window.width = 1280;
  window.height = 800;
  std::vector<vireo::WindowSettings> windows;
  bool print_key = false;
  bool native_echo = false;
  for (int i = 2; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--print-key") {
      print_key = true;
    } else if (i + 1 < argc && option == "--label") {
      window.label = argv[++i];
    } else if (i + 1 < argc && option == "--title") {
      window.title = argv[++i];
    } else if (i + 1 < argc && option == "--pages") {
      manifest.assets = std::make_shared<DirectoryAssetSource>(argv[++i]);
    } else if (i + 1 < argc && option == "--second-window") {
      vireo::WindowSettings second = window;
      second.label = "second";
      second.url = parse_window_url(argv[++i]);
      windows.push_back(std::move(second));
    } else if (i + 1 < argc && option == "--grant-window") {
      grant_window(manifest, argv[++i]);
    } else if (option == "--native-echo") {
      native_echo = true;
    }
  }
  manifest.configuration.identifier = "dev.vireo.testhost";
  windows.insert(windows.begin(), window);
  manifest.configuration.windows = std::move(windows);

  vireo::Builder builder;
  builder.plugin(vireo::opener::create_plugin());
  builder.command_router(std::make_unique<velmora::RouteCommand>());
  if (native_echo) {
    builder.setup([](vireo::AppHandle& app) -> vireo::Status {
      auto id = vireo::listen_event(app, "native-ping", [&app](const vireo::Event& event) {
        static_cast<void>(vireo::emit_event(app, "native-pong", {{"received", event.payload}}));
      });
      if (!id) return id.error();
      return vireo::ok_status();
    });
  }
  if (print_key) {
    std::printf("invoke-key %s\n", builder.invoke_key().c_str());
    std::fflush(stdout);
  }
  auto app = vireo::build(std::move(builder), std::move(manifest));
  if (!app) vireo::fatal_stop("error while running vireo application: " + app.error().debug);
  return app->run();
}
