// The external link opener end to end: the test host (the application's manifest and the opener)
// shows a page in the window "main"; a real mouse click (xdotool, under Xvfb) on a link goes through
// the injected link opener, the bridge, the access test and the opener's scope to the desktop's
// default handler, a stand-in registered through the child's XDG directories that reports what it
// was started with. A probe script injected into every page reports where the links are, what the
// page logs as errors and whether it is about to leave.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "loopback_server.hpp"
#include "private_display.hpp"
#include "stand_in_desktop.hpp"
#include "x11_windows.hpp"

using namespace std::chrono_literals;
using nlohmann::json;

namespace {

constexpr auto kStartDeadline = 60s;
constexpr auto kLaunchDeadline = 20s;
// How long the test watches for something that must not happen after a click has been handled.
constexpr auto kQuietPeriod = 1500ms;

constexpr char kProbeScript[] = R"js((function () {
  if (window.top !== window) return;
  const report = (path, params) =>
    fetch('__REPORT_ORIGIN__' + path + '?' + new URLSearchParams(params), { mode: 'no-cors', keepalive: true })
      .catch(() => {});
  const logError = console.error.bind(console);
  console.error = (...args) => {
    report('/console', { text: args.map(String).join(' ') });
    logError(...args);
  };
  addEventListener('beforeunload', () => report('/leaving', { page: location.href }));
  addEventListener('load', () => requestAnimationFrame(() => requestAnimationFrame(() => {
    const links = [...document.querySelectorAll('a[href]')].map((a) => {
      const box = a.getBoundingClientRect();
      return { id: a.id, href: a.href, x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) };
    });
    report('/links', { page: location.href, links: JSON.stringify(links) });
  })));
})();
)js";

constexpr char kLinksPage[] = R"html(<!doctype html>
<html><head><meta charset="utf-8"><title>links</title>
<style>a { display: block; margin: 60px; font-size: 40px; }</style></head>
<body>
<a id="blank" href="https://example.com/docs/a b?q=1&amp;r=$(id)" target="_blank">A new-window link</a>
<a id="plain" href="__REPORT_ORIGIN__/landing">A plain link</a>
</body></html>
)html";

// Calls the opener through the application's page API and reports what it found.
constexpr char kPageApiPage[] = R"html(<!doctype html>
<html><head><meta charset="utf-8"><title>page api</title></head><body><script>
  const report = (result) =>
    fetch('__REPORT_ORIGIN__/api?result=' + encodeURIComponent(JSON.stringify(result)), { mode: 'no-cors' });
  (async () => {
    const opener = window.__VIREO__ && window.__VIREO__.opener;
    if (!opener) return report({ opener: typeof opener });
    const settle = (p) => p.then((value) => ({ ok: true, value }), (value) => ({ ok: false, value: String(value) }));
    report({
      opener: typeof opener,
      open: await settle(opener.openUrl('https://example.com/from-the-page-api')),
      withProgram: await settle(opener.openUrl('https://example.com/', 'firefox')),
      openPath: await settle(opener.openPath('/tmp')),
    });
  })();
</script></body></html>
)html";

std::string with_origin(std::string text, const std::string& origin) {
  const std::string placeholder = "__REPORT_ORIGIN__";
  for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at)) {
    text.replace(at, placeholder.size(), origin);
  }
  return text;
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream(path) << text;
}

struct Link {
  std::string href;
  int x = 0;
  int y = 0;
};

// The test host on one page, on an X server of its own, with stand-in default handlers and the probe.
class Session {
 public:
  // `page` is a path of the application's own origin ("links.html", "index.html" for the welcome
  // page, which is served when no test pages are given) or "remote:<path>" for the loopback site.
  explicit Session(const std::string& page, const std::string& label = "main", bool test_pages = true)
      : desktop_(home_.path() + "/desktop", OPENER_STAND_IN_HANDLER) {
    site_.serve("/opened", {200, "text/plain", {}, "ok"});
    site_.serve("/landing", {200, "text/html", {}, "<!doctype html><title>landing</title>"});
    site_.serve("/links.html", {200, "text/html", {}, with_origin(kLinksPage, site_.origin())});
    const std::string pages = home_.path() + "/pages";
    std::filesystem::create_directories(pages);
    write_file(pages + "/links.html", with_origin(kLinksPage, site_.origin()));
    write_file(pages + "/api.html", with_origin(kPageApiPage, site_.origin()));
    const std::string probe = home_.path() + "/probe.js";
    write_file(probe, with_origin(kProbeScript, site_.origin()));

    e2e::ChildOptions options;
    options.set_env = desktop_.environment(site_.port(), true);
    options.set_env["DISPLAY"] = display_.name();
    options.unset_env = opener_test::StandInDesktop::removed_variables();
    const std::string url =
        page.starts_with("remote:") ? site_.origin() + "/" + page.substr(7) : "vireo://localhost/" + page;
    std::vector<std::string> args = {url, "--label", label, "--inject", probe};
    if (test_pages) args.insert(args.end(), {"--pages", pages});
    app_ = std::make_unique<e2e::ChildProcess>(VIREO_TEST_HOST, args, options);
  }

  // The links of the loaded page, once it has been laid out.
  std::vector<Link> links() {
    auto report = site_.wait_for("/links", kStartDeadline);
    if (!report) {
      ADD_FAILURE() << "the page did not report its links; stderr:\n" << app_->standard_error();
      return {};
    }
    std::vector<Link> out;
    for (const auto& link : json::parse(report->param("links").value_or("[]"))) {
      out.push_back({link["href"], link["x"], link["y"]});
    }
    return out;
  }

  Link link(const std::string& href_start) {
    for (const auto& l : links()) {
      if (l.href.starts_with(href_start)) return l;
    }
    ADD_FAILURE() << "no link to " << href_start;
    return {};
  }

  // A real click at the link's centre, with the modifier keys held (xdotool names: "ctrl", "shift"),
  // of the left button or another one (2 is the middle button).
  void click(const Link& link, const std::vector<std::string>& modifiers = {}, int button = 1) {
    auto windows = x_.wait_for_windows(app_->pid(), 1, 10s);
    ASSERT_EQ(windows.size(), 1u);
    std::vector<std::string> args = {"mousemove", "--window", std::to_string(windows[0].id),
                                     std::to_string(link.x), std::to_string(link.y)};
    for (const auto& key : modifiers) args.insert(args.end(), {"keydown", key});
    args.insert(args.end(), {"click", std::to_string(button)});
    for (const auto& key : modifiers) args.insert(args.end(), {"keyup", key});
    e2e::ChildOptions options;
    options.set_env = {{"DISPLAY", display_.name()}};
    e2e::ChildProcess xdotool(XDOTOOL, args, options);
    auto status = xdotool.wait(10s);
    ASSERT_TRUE(status && status->exited && status->code == 0) << xdotool.standard_error();
  }

  // The arguments the n-th launched stand-in reported, or nothing by the deadline.
  std::optional<std::vector<std::string>> launched(std::chrono::milliseconds timeout, std::size_t index = 0) {
    auto report = site_.wait_for("/opened", timeout, index);
    if (!report) return std::nullopt;
    return json::parse(report->body).get<std::vector<std::string>>();
  }

  // What the page logged as errors (the link opener logs a refused call), n-th report.
  std::optional<std::string> logged_error(std::size_t index = 0) {
    auto report = site_.wait_for("/console", kLaunchDeadline, index);
    if (!report) return std::nullopt;
    return report->param("text");
  }

  e2e::LoopbackServer& site() { return site_; }
  std::string standard_error() const { return app_->standard_error(); }

 private:
  // Its own X server: the pointer clicks only on this test's window, whatever else runs.
  e2e::PrivateDisplay display_{false};
  e2e::TempDir home_;
  e2e::LoopbackServer site_;
  opener_test::StandInDesktop desktop_;
  e2e::X11Display x_{display_.name()};
  std::unique_ptr<e2e::ChildProcess> app_;
};

const std::string kBlankAddress = "https://example.com/docs/a%20b?q=1&r=$(id)";

TEST(LinkOpener, ALocalPagesNewWindowLinkOpensInTheDefaultHandlerAndThePageStays) {
  Session session("links.html");
  const Link blank = session.link("https://example.com/");
  EXPECT_EQ(blank.href, kBlankAddress);
  session.click(blank);
  EXPECT_EQ(session.launched(kLaunchDeadline), (std::vector<std::string>{"--as=web", kBlankAddress}))
      << session.standard_error();
  EXPECT_FALSE(session.site().wait_for("/leaving", kQuietPeriod));
  EXPECT_FALSE(session.launched(0ms, 1)) << "launched twice";
  EXPECT_EQ(session.site().requests_to("/links").size(), 1u) << "the page was loaded again";
}

TEST(LinkOpener, CtrlClickOnAPlainLinkOpensItOutsideTheView) {
  Session session("links.html");
  const Link plain = session.link(session.site().origin() + "/landing");
  session.click(plain, {"ctrl"});
  EXPECT_EQ(session.launched(kLaunchDeadline), (std::vector<std::string>{"--as=web", plain.href}))
      << session.standard_error();
  EXPECT_FALSE(session.site().wait_for("/landing", kQuietPeriod)) << "the view followed the link";
  // Shift does the same.
  session.click(plain, {"shift"});
  EXPECT_EQ(session.launched(kLaunchDeadline, 1), (std::vector<std::string>{"--as=web", plain.href}));
  EXPECT_FALSE(session.site().wait_for("/landing", kQuietPeriod)) << "the view followed the link";
}

TEST(LinkOpener, APlainClickIsLeftToTheView) {
  Session session("links.html");
  session.click(session.link(session.site().origin() + "/landing"));
  EXPECT_TRUE(session.site().wait_for("/landing", kLaunchDeadline)) << "the view did not follow the link";
  EXPECT_FALSE(session.launched(kQuietPeriod));
}

// A remote page cannot have the opener's command: the link opener leaves its clicks to WebKit, whose
// new-window navigation the framework hands to the default handler itself. Each click opens once,
// and no refused command is sent.
TEST(LinkOpener, ARemotePagesNewWindowClickOpensOnceWithoutTheCommand) {
  Session session("remote:links.html");
  session.click(session.link("https://example.com/"));
  EXPECT_EQ(session.launched(kLaunchDeadline), (std::vector<std::string>{"--as=web", kBlankAddress}))
      << session.standard_error();
  const Link plain = session.link(session.site().origin() + "/landing");
  session.click(plain, {"ctrl"});
  EXPECT_EQ(session.launched(kLaunchDeadline, 1), (std::vector<std::string>{"--as=web", plain.href}));
  EXPECT_EQ(session.site().requests_to("/opened").size(), 2u) << "a click opened twice";
  EXPECT_TRUE(session.site().requests_to("/console").empty())
      << session.site().requests_to("/console")[0].query;
  EXPECT_TRUE(session.site().requests_to("/leaving").empty());
  EXPECT_TRUE(session.site().requests_to("/landing").empty()) << "the view followed the link";
}

// The link opener keeps every new-window click of a local page, the middle button's too, so that
// the access table decides: refused here, and WebKit's own new-window handling never sees the click.
TEST(LinkOpener, ALocalPageInAnotherWindowOpensNothing) {
  Session session("links.html", "other");
  const Link blank = session.link("https://example.com/");
  session.click(blank);
  const auto error = session.logged_error();
  ASSERT_TRUE(error) << session.standard_error();
  EXPECT_NE(error->find("Command plugin:opener|open_url not allowed by ACL"), std::string::npos) << *error;
  session.click(blank, {}, 2);
  const auto middle_error = session.logged_error(1);
  ASSERT_TRUE(middle_error) << "the middle click did not go through the opener's command";
  EXPECT_NE(middle_error->find("Command plugin:opener|open_url not allowed by ACL"), std::string::npos);
  EXPECT_FALSE(session.launched(kQuietPeriod));
}

TEST(LinkOpener, TheWelcomePagesLogosOpenTheirSitesInTheDefaultHandler) {
  Session session("index.html", "main", false);
  const std::vector<std::string> expected = {"https://vite.dev/", "https://vireo.dev/",
                                             "https://www.typescriptlang.org/docs"};
  const auto links = session.links();
  ASSERT_EQ(links.size(), expected.size());
  for (std::size_t i = 0; i < links.size(); ++i) {
    EXPECT_EQ(links[i].href, expected[i]);
    session.click(links[i]);
    EXPECT_EQ(session.launched(kLaunchDeadline, i), (std::vector<std::string>{"--as=web", expected[i]}))
        << session.standard_error();
  }
  EXPECT_FALSE(session.site().wait_for("/leaving", kQuietPeriod));
  EXPECT_TRUE(session.site().requests_to("/console").empty());
}

// Disabled until the page API bundle leaves window.__VIREO__ extensible: its epilogue freezes the
// object, so the opener's page API, which runs after it, cannot add "opener" (the test passes with
// the members made read-only one by one instead of freezing the object).
TEST(OpenerPageApi, ALocalPageOpensAnAddressThroughWindowVireoOpener) {
  Session session("api.html");
  auto report = session.site().wait_for("/api", kStartDeadline);
  ASSERT_TRUE(report) << session.standard_error();
  const json result = json::parse(report->param("result").value_or("null"));
  ASSERT_EQ(result["opener"], "object") << result;
  EXPECT_EQ(result["open"], (json{{"ok", true}, {"value", nullptr}}));
  EXPECT_EQ(result["withProgram"],
            (json{{"ok", false}, {"value", "Not allowed to open url https://example.com/ with firefox"}}));
  EXPECT_EQ(result["openPath"],
            (json{{"ok", false}, {"value", "Command plugin:opener|open_path not allowed by ACL"}}));
  EXPECT_EQ(session.launched(kLaunchDeadline),
            (std::vector<std::string>{"--as=web", "https://example.com/from-the-page-api"}));
}

}  // namespace
