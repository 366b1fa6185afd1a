// A small program linked with Vireo for end-to-end tests: the application's real manifest (access
// table, page scripts) and router, with one window on the address given, and the application's own
// origin served from a directory of test pages instead of the embedded welcome page.
//
//   vireo_test_host <url> [--label <label>] [--title <title>] [--pages <dir>] [--print-key]
//                   [--devtools] [--inject <script>] [--second-window <url>] [--grant-window <label>]
//                   [--native-echo] [--thread-answers]
//
// --inject adds a script that every frame runs at document start, as a plug-in's page script would,
// so that a test can drive a page it does not own (the embedded welcome page).
//
// A <url> without "://" (or under vireo://localhost/) is a path of the application's own origin.
// --second-window opens a second window, labelled "second", on <url>. The access table grants the
// window "main" only; --grant-window adds <label> to the windows of every grant, so that pages in
// two windows can both call plug-in commands. --native-echo adds a native listener of the event
// "native-ping" that emits "native-pong" with {"received": <payload>} to every listener.
// --thread-answers adds the commands of host/thread_answers.hpp, answered from other threads: once
// the main loop has ended, half the held calls are answered while the application is destroyed and
// the rest after it has gone; the host then prints "answered <n> held calls late".
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "embedded_assets.hpp"
#include "host/thread_answers.hpp"
#include "plugins/event/events.hpp"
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
  vireo::Status initialize(vireo::PluginHost&, const nlohmann::json&) override { return vireo::ok_status(); }
  bool handle(std::string_view, vireo::CommandCall&, vireo::PluginHost&) override { return false; }

 private:
  std::string script_;
};

vireo::WindowUrl parse_window_url(const std::string& url) {
  constexpr std::string_view kAppPrefix = "vireo://localhost/";
  if (url.rfind(kAppPrefix, 0) == 0) return {vireo::WindowUrl::Kind::App, url.substr(kAppPrefix.size())};
  // A path may carry "://" in its query or fragment ("index.html#report=http://..."): only a scheme
  // before the first "/", "?" or "#" makes an external address.
  const auto scheme_end = url.find("://");
  if (scheme_end == std::string::npos || url.find_first_of("/?#") < scheme_end) {
    return {vireo::WindowUrl::Kind::App, url};
  }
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
  std::shared_ptr<vireo_test_host::ThreadAnswers> thread_answers;
  std::optional<std::string> injected;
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
    } else if (i + 1 < argc && option == "--second-window") {
      vireo::WindowSettings second = window;
      second.label = "second";
      second.url = parse_window_url(argv[++i]);
      windows.push_back(std::move(second));
    } else if (i + 1 < argc && option == "--grant-window") {
      grant_window(manifest, argv[++i]);
    } else if (i + 1 < argc && option == "--inject") {
      injected = read_text(argv[++i]).value_or("");
    } else if (option == "--native-echo") {
      native_echo = true;
    } else if (option == "--thread-answers") {
      thread_answers = std::make_shared<vireo_test_host::ThreadAnswers>();
    }
  }
  manifest.configuration.identifier = "dev.vireo.testhost";
  windows.insert(windows.begin(), window);
  manifest.configuration.windows = std::move(windows);

  vireo::Builder builder;
  builder.plugin(vireo::opener::create_plugin());
  std::unique_ptr<vireo::CommandRouter> router = std::make_unique<velmora::RouteCommand>();
  if (thread_answers) router = vireo_test_host::make_thread_answer_router(thread_answers, std::move(router));
  builder.command_router(std::move(router));
  if (injected) builder.plugin(std::make_unique<InjectedScriptPlugin>(*injected));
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
  auto built = vireo::build(std::move(builder), std::move(manifest));
  if (!built) vireo::fatal_stop("error while running vireo application: " + built.error().debug);
  std::optional<vireo::Application> app(std::move(built).value());
  const int code = app->run();
  if (thread_answers) {
    const std::size_t held = thread_answers->held_count();
    std::thread during_teardown = thread_answers->answer_held(held / 2);
    app.reset();
    during_teardown.join();
    thread_answers->answer_held(held).join();
    std::printf("answered %zu held calls late\n", held);
    std::fflush(stdout);
  }
  return code;
}
