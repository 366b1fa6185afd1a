// New-window links of the product site end to end: the real program built against a loopback copy
// of the site, on an X server of its own, with stand-in default handlers registered through the
// child's XDG directories. A user's real click (xdotool) on a target "_blank" link, a Ctrl, Shift or
// middle click on a link, or a window.open in a click handler reaches the default handler with the
// address, once; a window.open on load or from a timer reaches nothing; the view never follows such
// a link and no second window appears.
#include <gtest/gtest.h>

#include <chrono>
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

constexpr int kSitePort = VELMORA_TEST_SITE_PORT;
constexpr auto kStartDeadline = 60s;
constexpr auto kLaunchDeadline = 20s;

// The site's page: its links and a button that opens a window in its click handler. Before the page
// is laid out it calls window.open itself, on load and from a timer, and reports what that gave;
// once laid out it reports where its links are.
constexpr char kSitePage[] = R"html(<!doctype html>
<html><head><meta charset="utf-8"><title>site</title>
<style>body { margin: 0; } a, button { display: block; margin: 40px; font-size: 32px; }</style></head>
<body>
<a id="blank" href="https://example.com/terms?lang=en&amp;v=$(id)" target="_blank">Terms</a>
<a id="mail" href="mailto:help@example.com" target="_blank">Mail</a>
<a id="plain" href="/landing">Landing</a>
<button id="open" type="button">Help</button>
<script>
  const report = (path, params) => fetch(path + '?' + new URLSearchParams(params), { keepalive: true });
  document.getElementById('open').addEventListener('click', () => {
    report('/clicked', { opened: String(window.open('https://example.com/help')) });
  });
  const onLoad = String(window.open('https://example.com/on-load'));
  setTimeout(() => {
    report('/unprompted', { onLoad, fromTimer: String(window.open('https://example.com/from-timer')) });
  }, 0);
  addEventListener('load', () => requestAnimationFrame(() => requestAnimationFrame(() => {
    const places = {};
    for (const element of document.querySelectorAll('a, button')) {
      const box = element.getBoundingClientRect();
      places[element.id] = [Math.round(box.left + box.width / 2), Math.round(box.top + box.height / 2)];
    }
    report('/laid-out', { places: JSON.stringify(places) });
  })));
</script></body></html>
)html";

class SiteSession {
 public:
  SiteSession() : desktop_(home_.path(), OPENER_STAND_IN_HANDLER) {
    site_.serve("/", {200, "text/html", {}, kSitePage});
    site_.serve("/landing", {200, "text/html", {}, "<!doctype html><title>landing</title>"});
    for (const char* path : {"/opened", "/clicked", "/unprompted", "/laid-out"}) {
      site_.serve(path, {200, "text/plain", {}, "ok"});
    }
    e2e::ChildOptions options;
    options.set_env = desktop_.environment(site_.port(), true);
    options.set_env["DISPLAY"] = display_.name();
    options.unset_env = opener_test::StandInDesktop::removed_variables();
    app_ =
        std::make_unique<e2e::ChildProcess>(VELMORA_SITE_TEST_PROGRAM, std::vector<std::string>{}, options);
  }

  // Where the page's element `id` is, once the page has been laid out.
  std::pair<int, int> place(const std::string& id) {
    if (!places_) {
      auto report = site_.wait_for("/laid-out", kStartDeadline);
      if (!report) {
        ADD_FAILURE() << "the page did not report its layout; stderr:\n" << app_->standard_error();
        return {};
      }
      places_ = json::parse(report->param("places").value_or("{}"));
    }
    return (*places_)[id].get<std::pair<int, int>>();
  }

  // A real click on the element, with the button and the modifier keys (xdotool names) given.
  void click(const std::string& id, int button, const std::vector<std::string>& modifiers) {
    const auto [x, y] = place(id);
    auto window = display_.wait_for_client(app_->pid(), 10s);
    ASSERT_TRUE(window) << "no window";
    std::vector<std::string> args = {"mousemove", "--window", std::to_string(window->id), std::to_string(x),
                                     std::to_string(y)};
    for (const auto& key : modifiers) args.insert(args.end(), {"keydown", key});
    args.insert(args.end(), {"click", std::to_string(button)});
    for (const auto& key : modifiers) args.insert(args.end(), {"keyup", key});
    display_.xdotool(args);
  }

  // The arguments the n-th launched stand-in reported, or nothing by the deadline.
  std::optional<std::vector<std::string>> launched(std::size_t index) {
    auto report = site_.wait_for("/opened", kLaunchDeadline, index);
    if (!report) return std::nullopt;
    return json::parse(report->body).get<std::vector<std::string>>();
  }

  std::size_t windows() {
    e2e::X11Display x(display_.name());
    return x.windows_of(app_->pid()).size();
  }

  e2e::LoopbackServer& site() { return site_; }
  std::string standard_error() const { return app_->standard_error(); }

 private:
  e2e::PrivateDisplay display_{false};
  e2e::TempDir home_;
  e2e::LoopbackServer site_{kSitePort};
  opener_test::StandInDesktop desktop_;
  std::unique_ptr<e2e::ChildProcess> app_;
  std::optional<json> places_;
};

TEST(SiteNewWindowLinks, AUsersClickOpensTheDefaultBrowserOnceAndAPagesOwnWindowOpenNothing) {
  SiteSession session;
  // The page's own attempts come first: WebKit gave it no window, and (checked below, once clicks
  // have launched) nothing was started for them.
  auto unprompted = session.site().wait_for("/unprompted", kStartDeadline);
  ASSERT_TRUE(unprompted) << session.standard_error();
  EXPECT_EQ(unprompted->param("onLoad"), "null");
  EXPECT_EQ(unprompted->param("fromTimer"), "null");

  const std::string landing = session.site().origin() + "/landing";
  struct Case {
    const char* element;
    int button;
    std::vector<std::string> modifiers;
    std::vector<std::string> launched;
  };
  const Case cases[] = {
      {"blank", 1, {}, {"--as=web", "https://example.com/terms?lang=en&v=$(id)"}},
      {"mail", 1, {}, {"--as=mail", "mailto:help@example.com"}},
      {"plain", 1, {"ctrl"}, {"--as=web", landing}},
      {"plain", 1, {"shift"}, {"--as=web", landing}},
      {"plain", 2, {}, {"--as=web", landing}},
      {"blank", 2, {}, {"--as=web", "https://example.com/terms?lang=en&v=$(id)"}},
      {"open", 1, {}, {"--as=web", "https://example.com/help"}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    session.click(c.element, c.button, c.modifiers);
    EXPECT_EQ(session.launched(i), c.launched) << c.element << " button " << c.button << "\n"
                                               << session.standard_error();
  }
  auto clicked = session.site().wait_for("/clicked", kLaunchDeadline);
  ASSERT_TRUE(clicked);
  EXPECT_EQ(clicked->param("opened"), "null") << "the page got a window";

  // Each click launched once, in order, and the page's own window.open calls launched nothing.
  EXPECT_EQ(session.site().requests_to("/opened").size(), std::size(cases));
  EXPECT_TRUE(session.site().requests_to("/landing").empty()) << "the view followed a new-window click";
  EXPECT_EQ(session.site().requests_to("/").size(), 1u) << "the page was loaded again";
  EXPECT_EQ(session.windows(), 1u);
}

}  // namespace
