// The real program, built against a loopback copy of the product site: one top-level window "main"
// with its title, size and icon, showing the site; a close request ends the process with 0; the
// site's cookies and storage persist; the site can call no native command; its web content runs in
// the sandbox.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "child_process.hpp"
#include "loopback_server.hpp"
#include "process_tree.hpp"
#include "x11_windows.hpp"

using namespace std::chrono_literals;

namespace {

const std::string kProgram = std::string(VELMORA_BINARY_DIR) + "/velmora-site-test";
constexpr int kSitePort = VELMORA_TEST_SITE_PORT;

// The page reports what it finds of earlier runs, then stores a cookie and a local-storage value.
constexpr char kPersistencePage[] = R"html(<!doctype html><html><head><title>persist</title></head><body>
<script>
  const cookie = document.cookie;
  const stored = localStorage.getItem('velmora-test') || '';
  localStorage.setItem('velmora-test', 'kept');
  document.cookie = 'session=kept; Max-Age=86400; Path=/';
  fetch('/report?cookie=' + encodeURIComponent(cookie) + '&storage=' + encodeURIComponent(stored));
</script></body></html>)html";

e2e::ChildOptions isolated_home(const e2e::TempDir& home) {
  e2e::ChildOptions options;
  options.set_env = e2e::xdg_home_under(home);
  return options;
}

// The window "main" as the configuration describes it: the program must show exactly that.
struct ConfiguredWindow {
  std::string title;
  int width = 0;
  int height = 0;
};

ConfiguredWindow configured_main_window() {
  std::ifstream file(VELMORA_CONFIG_FILE);
  const nlohmann::json config = nlohmann::json::parse(file);
  for (const auto& window : config.at("app").at("windows")) {
    if (window.at("label") == "main") {
      return {window.at("title").get<std::string>(), window.at("width").get<int>(),
              window.at("height").get<int>()};
    }
  }
  throw std::runtime_error("the configuration has no window \"main\"");
}

TEST(Window, OpensOneTitledWindowOnItsPageAndClosesWithZero) {
  const ConfiguredWindow expected = configured_main_window();
  e2e::LoopbackServer site(kSitePort);
  site.serve("/",
             {200, "text/html", {}, "<!doctype html><title>site</title><script>fetch('/loaded')</script>"});
  e2e::TempDir home;
  e2e::ChildProcess app(kProgram, {}, isolated_home(home));
  e2e::X11Display x;

  ASSERT_TRUE(site.wait_for("/loaded", 30s)) << app.standard_error();
  auto windows = x.wait_for_windows(app.pid(), 1, 10s);
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0].title, expected.title);
  EXPECT_EQ(windows[0].width, expected.width);
  EXPECT_EQ(windows[0].height, expected.height);
  const auto icons = x.icon_sizes(windows[0].id);
  EXPECT_FALSE(icons.empty()) << "the window carries no icon";

  x.request_close(windows[0].id);
  auto status = app.wait(20s);
  ASSERT_TRUE(status) << "the process did not end after the close request";
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0);
}

TEST(Window, CookiesAndLocalStorageSurviveARestart) {
  e2e::LoopbackServer site(kSitePort);
  site.serve("/", {200, "text/html", {}, kPersistencePage});
  e2e::TempDir home;
  e2e::X11Display x;
  for (int run = 0; run < 2; ++run) {
    e2e::ChildProcess app(kProgram, {}, isolated_home(home));
    auto report = site.wait_for("/report", 30s, static_cast<std::size_t>(run));
    ASSERT_TRUE(report) << app.standard_error();
    if (run == 0) {
      EXPECT_EQ(report->param("cookie"), "");
      EXPECT_EQ(report->param("storage"), "");
    } else {
      EXPECT_EQ(report->param("cookie"), "session=kept");
      EXPECT_EQ(report->param("storage"), "kept");
    }
    auto windows = x.wait_for_windows(app.pid(), 1, 10s);
    ASSERT_EQ(windows.size(), 1u);
    x.request_close(windows[0].id);
    auto status = app.wait(20s);
    ASSERT_TRUE(status && status->exited && status->code == 0);
  }
}

TEST(Window, TerminationSignalEndsTheLoopWithZero) {
  e2e::LoopbackServer site(kSitePort);
  site.serve("/", {200, "text/html", {}, "<!doctype html><script>fetch('/loaded')</script>"});
  e2e::TempDir home;
  e2e::ChildProcess app(kProgram, {}, isolated_home(home));
  ASSERT_TRUE(site.wait_for("/loaded", 30s));
  app.signal(SIGTERM);
  auto status = app.wait(20s);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0);
}

// Started with standard error closed, the program must not let a later file take descriptor 2:
// the lines that a page's dropped calls cause would go into it (into the X connection, which then
// hangs the main loop for good).
TEST(Window, WithStandardErrorClosedDroppedCallsLeaveTheProgramAnsweringSigterm) {
  e2e::LoopbackServer site(kSitePort);
  site.serve("/", {200, "text/html", {}, R"html(<!doctype html><script>
    const drop = () => fetch('ipc://localhost/greet', {method: 'POST', mode: 'no-cors', body: 'x'}).catch(() => {});
    const call = () => window.__VIREO_INTERNALS__.invoke('greet', {name: 'x'}).then(String, String);
    (async () => {
      for (let i = 0; i < 20; ++i) drop();
      const answer = await call();
      // Two frames drawn after the lines were written: drawing a frame makes GTK read a property
      // of the X server, which it cannot once standard error lines have gone into the X stream.
      for (let frame = 0; frame < 2; ++frame) {
        document.body.textContent = 'frame ' + frame;
        await new Promise((resolve) => requestAnimationFrame(resolve));
      }
      await fetch('/dropped?answer=' + encodeURIComponent(answer));
    })();
  </script>)html"});
  e2e::TempDir home;
  e2e::ChildOptions options = isolated_home(home);
  options.close_standard_error = true;
  e2e::ChildProcess app(kProgram, {}, options);
  e2e::X11Display x;
  auto dropped = site.wait_for("/dropped", 30s);
  ASSERT_TRUE(dropped);
  EXPECT_EQ(dropped->param("answer"), "Command greet not allowed by ACL");
  auto windows = x.wait_for_windows(app.pid(), 1, 10s);
  ASSERT_EQ(windows.size(), 1u);
  app.signal(SIGTERM);
  auto status = app.wait(20s);
  ASSERT_TRUE(status) << "the program did not end on SIGTERM";
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0);
}

// The product site is a remote origin: whatever it calls, native code refuses.
TEST(Window, TheProductSiteCanCallNoNativeCommand) {
  e2e::LoopbackServer site(kSitePort);
  site.serve("/", {200, "text/html", {}, R"html(<!doctype html><script>
    const call = (cmd, args) => window.__VIREO_INTERNALS__.invoke(cmd, args).then(
      (v) => 'resolved ' + JSON.stringify(v), (e) => String(e));
    Promise.all([call('greet', {name: 'x'}), call('plugin:app|version'),
                 call('plugin:opener|open_url', {url: 'https://example.com/'})])
      .then((r) => fetch('/report?r=' + encodeURIComponent(JSON.stringify(r))));
  </script>)html"});
  e2e::TempDir home;
  e2e::ChildProcess app(kProgram, {}, isolated_home(home));
  auto report = site.wait_for("/report", 30s);
  ASSERT_TRUE(report) << app.standard_error();
  EXPECT_EQ(report->param("r"),
            R"(["Command greet not allowed by ACL","Command plugin:app|version not allowed by ACL",)"
            R"("Command plugin:opener|open_url not allowed by ACL"])");
}

// The site's page runs in a WebKit web process inside bubblewrap: pid, network and mount namespaces
// of its own, and a file system without the user's files: neither the program's cookie store nor
// other files of the user's data folder are there. (WebKit keeps the IPC namespace shared and binds
// the cache folder and the data folder's "mediakeys" into the sandbox.)
TEST(Window, TheSiteRunsInsideTheWebContentSandbox) {
  e2e::LoopbackServer site(kSitePort);
  site.serve("/", {200, "text/html", {}, "<!doctype html><script>fetch('/loaded')</script>"});
  e2e::TempDir home;
  std::filesystem::create_directories(home.path() + "/data");
  std::ofstream(home.path() + "/data/private.txt") << "the user's own file";
  e2e::ChildProcess app(kProgram, {}, isolated_home(home));
  ASSERT_TRUE(site.wait_for("/loaded", 30s)) << app.standard_error();

  std::vector<std::string> private_files{home.path() + "/data/private.txt"};
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path() + "/data")) {
    if (entry.path().filename() == "cookies.sqlite") private_files.push_back(entry.path());
  }
  ASSERT_EQ(private_files.size(), 2u) << "the program keeps no cookie store under " << home.path();

  const std::vector<pid_t> web_processes = e2e::web_processes_of(app.pid());
  ASSERT_FALSE(web_processes.empty()) << "no web process below the program";
  for (pid_t web : web_processes) {
    EXPECT_TRUE(e2e::started_by_bwrap(web, app.pid()))
        << "web process " << web << " was not started by bwrap";
    for (const char* kind : {"pid", "net", "mnt"}) {
      const std::string inside = e2e::namespace_of(web, kind);
      ASSERT_FALSE(inside.empty()) << "cannot read the " << kind << " namespace of " << web;
      EXPECT_NE(inside, e2e::namespace_of(app.pid(), kind)) << kind << " namespace shared with the program";
    }
    const std::string root = "/proc/" + std::to_string(web) + "/root";
    ASSERT_TRUE(std::filesystem::exists(root + "/usr/lib")) << "cannot look into " << root;
    for (const auto& file : private_files) {
      EXPECT_TRUE(std::filesystem::exists(file));
      EXPECT_FALSE(std::filesystem::exists(root + file)) << file << " is inside the sandbox";
    }
  }
}

}  // namespace
