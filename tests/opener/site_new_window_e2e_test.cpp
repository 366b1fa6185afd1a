// New-window links of the product site end to end: the real program built against a loopback copy
// of the site, on an X server of its own, with stand-in default handlers registered through the
// child's XDG directories. A user's real click (xdotool) on a target "_blank" link, a Ctrl, Shift or
// middle click on a link, or a window.open in a click handler reaches the default handler with the
// address, once; a window.open on load or from a timer reaches nothing; the view never follows such
// a link and no second window appears. One click opens one address however often the page asks; a
// plain link outside the web reaches the handler when the opener allows its scheme (mailto:) and
// nothing otherwise, and the site stays; an address too long for a launch launches nothing; the
// context menu's "Open Link in New Window" opens the link as a click on a "_blank" link does. A
// key held down on a button that opens a window opens one address, not one per autorepeat; a link
// to a PDF shows the document in the view.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "loopback_server.hpp"
#include "private_display.hpp"
#include "stand_in_desktop.hpp"
#include "x11_capture.hpp"
#include "x11_windows.hpp"

using namespace std::chrono_literals;
using nlohmann::json;

namespace {

constexpr int kSitePort = VELMORA_TEST_SITE_PORT;
constexpr auto kStartDeadline = 60s;
constexpr auto kLaunchDeadline = 20s;

// Served to every page of the site: once the page is laid out, it reports where its links and
// buttons are, for the clicks.
constexpr char kLayoutScript[] = R"js(
addEventListener('load', () => requestAnimationFrame(() => requestAnimationFrame(() => {
  const places = {};
  for (const element of document.querySelectorAll('a, button')) {
    const box = element.getBoundingClientRect();
    places[element.id] = [Math.round(box.left + box.width / 2), Math.round(box.top + box.height / 2)];
  }
  fetch('/laid-out?' + new URLSearchParams({ places: JSON.stringify(places) }), { keepalive: true });
})));
)js";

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
</script>
<script src="/layout.js"></script></body></html>
)html";

// A site page with links that leave the web and buttons that ask for many windows at once. "count"
// reports how often it was clicked, so that a test sees the same document still answering.
constexpr char kClicksPage[] = R"html(<!doctype html>
<html><head><meta charset="utf-8"><title>site</title>
<style>body { margin: 0; } a, button { display: block; margin: 24px; font-size: 28px; }</style></head>
<body>
<button id="many" type="button">Share everywhere</button>
<button id="count" type="button">Count</button>
<a id="plainmail" href="mailto:someone@example.org">Write to us</a>
<a id="ssh" href="ssh://host.example/x">Shell</a>
<a id="ipc" href="ipc://localhost/greet">Greet</a>
<a id="long" target="_blank">Long</a>
<a id="site" href="https://example.com/context">Site link</a>
<script>
  const report = (path, params) => fetch(path + '?' + new URLSearchParams(params), { keepalive: true });
  document.getElementById('long').href = 'https://example.com/' + 'a'.repeat(200 * 1024);
  document.getElementById('many').addEventListener('click', () => {
    for (let i = 0; i < 40; i++) window.open('https://example.com/many/' + i);
    let n = 0;
    const again = () => {
      window.open('https://example.com/later/' + n);
      if (++n < 5) setTimeout(again, 100); else report('/chain-done', {});
    };
    setTimeout(again, 100);
  });
  let presses = 0;
  document.getElementById('count').addEventListener('click', () => report('/pressed', { n: ++presses }));
</script>
<script src="/layout.js"></script></body></html>
)html";

// A site page whose button opens a window in its click handler (Enter on the focused button clicks
// it, once per autorepeat of a held key), and which reports once the held key has repeated a few
// times; and a link to a PDF document.
constexpr char kKeysPage[] = R"html(<!doctype html>
<html><head><meta charset="utf-8"><title>site</title>
<style>body { margin: 0; } a, button { display: block; margin: 24px; font-size: 28px; }</style></head>
<body>
<button id="hold" type="button">Help</button>
<a id="plainmail" href="mailto:someone@example.org">Write to us</a>
<a id="pdf" href="/guide.pdf">Guide</a>
<script>
  let opened = 0, repeats = 0;
  document.getElementById('hold').addEventListener('click', () => window.open('https://example.com/held/' + opened++));
  addEventListener('keydown', (e) => { if (e.repeat && ++repeats === 5) fetch('/repeated', { keepalive: true }); });
</script>
<script src="/layout.js"></script></body></html>
)html";

// A one-page PDF document whose page is filled with pure red, so that a picture of the window tells
// whether the document is shown.
std::string red_pdf() {
  const std::string content = "1 0 0 rg 0 0 612 792 re f\n";
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
  };
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const std::size_t offset : offsets) {
    const std::string number = std::to_string(offset);
    pdf += std::string(10 - number.size(), '0') + number + " 00000 n \n";
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

class SiteSession {
 public:
  explicit SiteSession(const char* page = kSitePage) : desktop_(home_.path(), OPENER_STAND_IN_HANDLER) {
    site_.serve("/", {200, "text/html", {}, page});
    site_.serve("/layout.js", {200, "text/javascript", {}, kLayoutScript});
    site_.serve("/landing", {200, "text/html", {}, "<!doctype html><title>landing</title>"});
    site_.serve("/guide.pdf", {200, "application/pdf", {}, red_pdf()});
    for (const char* path :
         {"/opened", "/clicked", "/unprompted", "/laid-out", "/pressed", "/chain-done", "/repeated"}) {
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
  void click(const std::string& id, int button = 1, const std::vector<std::string>& modifiers = {}) {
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

  // Clicks the page's "count" button for the n-th time (1 first) and waits for the page to say so.
  bool count_click(int n) {
    click("count");
    auto pressed = site_.wait_for("/pressed", kLaunchDeadline, static_cast<std::size_t>(n - 1));
    return pressed && pressed->param("n") == std::to_string(n);
  }

  // Opens the context menu on the element with a real right click and, once it is shown, chooses its
  // item `index` (1 first) with the keyboard, as a user would.
  void choose_from_context_menu(const std::string& id, int index) {
    click(id, 3);
    ASSERT_TRUE(e2e::X11Display(display_.name()).wait_for_popup(app_->pid(), kLaunchDeadline))
        << "no context menu";
    std::vector<std::string> keys = {"key"};
    for (int i = 0; i < index; ++i) keys.push_back("Down");
    keys.push_back("Return");
    display_.xdotool(keys);
  }

  // Holds the key (an xdotool name) down on the focused element until the page has seen it repeat,
  // then lets it go; false when the page saw no autorepeat by the deadline.
  bool hold_key(const std::string& key) {
    display_.xdotool({"keydown", key});
    const bool repeated = site_.wait_for("/repeated", kLaunchDeadline).has_value();
    display_.xdotool({"keyup", key});
    return repeated;
  }

  // Waits until at least a quarter of the window's picture is pure red; false by the deadline.
  bool shows_red(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      auto window = display_.wait_for_client(app_->pid(), 10s);
      auto shot = window ? e2e::capture_window(display_.name(), window->id) : std::nullopt;
      if (!shot) continue;
      const auto red = std::count_if(shot->pixels.begin(), shot->pixels.end(), [](const e2e::Rgb& pixel) {
        return pixel.r > 200 && pixel.g < 60 && pixel.b < 60;
      });
      if (static_cast<std::size_t>(red) * 4 >= shot->pixels.size()) return true;
    }
    return false;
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

// The page asks for 45 windows from one click (40 at once, 5 from a timer chain the click
// started): the handler is reached once, the program answers the next click at once, and the next
// click outside the web is the next launch.
TEST(SiteClicks, OneClickOpensOneAddressHoweverManyWindowsThePageAsksFor) {
  SiteSession session(kClicksPage);
  session.click("many");
  EXPECT_EQ(session.launched(0), (std::vector<std::string>{"--as=web", "https://example.com/many/0"}))
      << session.standard_error();
  ASSERT_TRUE(session.site().wait_for("/chain-done", kLaunchDeadline));
  EXPECT_TRUE(session.count_click(1)) << "the program did not answer the next click";

  session.click("plainmail");
  EXPECT_EQ(session.launched(1), (std::vector<std::string>{"--as=mail", "mailto:someone@example.org"}));
  EXPECT_EQ(session.site().requests_to("/opened").size(), 2u);
  // The dropped requests left at most a line or two, not one per request.
  const std::string errors = session.standard_error();
  EXPECT_EQ(errors.find("https://example.com/many/2"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("https://example.com/later/1"), std::string::npos) << errors;
}

// A plain link (no target) outside the web: "mailto:" goes to the mail handler and the site stays;
// "ssh:" (a scheme the opener does not allow, though the desktop has a handler for it) and the IPC
// scheme open nothing, and the site stays too.
TEST(SiteClicks, PlainLinksOutsideTheWebLeaveTheSiteInPlace) {
  SiteSession session(kClicksPage);
  session.click("ssh");
  session.click("ipc");
  EXPECT_TRUE(session.count_click(1)) << session.standard_error();
  session.click("plainmail");
  EXPECT_EQ(session.launched(0), (std::vector<std::string>{"--as=mail", "mailto:someone@example.org"}))
      << session.standard_error();
  EXPECT_TRUE(session.count_click(2)) << "the site did not stay";

  EXPECT_EQ(session.site().requests_to("/opened").size(), 1u) << "ssh: or ipc: reached a handler";
  EXPECT_EQ(session.site().requests_to("/").size(), 1u) << "the site was left and loaded again";
  EXPECT_EQ(session.windows(), 1u);
}

// A "_blank" link of 200 KB: nothing is launched (the launch would fail with "Argument list too
// long"), and what is logged about it is a short line.
TEST(SiteClicks, AnAddressTooLongToLaunchOpensNothingAndLogsAShortLine) {
  SiteSession session(kClicksPage);
  session.click("long");
  session.click("plainmail");
  EXPECT_EQ(session.launched(0), (std::vector<std::string>{"--as=mail", "mailto:someone@example.org"}))
      << "the long address was launched";
  EXPECT_EQ(session.site().requests_to("/opened").size(), 1u);

  const std::string errors = session.standard_error();
  EXPECT_NE(errors.find("too long"), std::string::npos) << errors.substr(0, 2000);
  std::size_t longest = 0;
  for (std::size_t start = 0; start < errors.size();) {
    const std::size_t end = std::min(errors.find('\n', start), errors.size());
    longest = std::max(longest, end - start);
    start = end + 1;
  }
  EXPECT_LT(longest, 1000u);
}

// The context menu of a link: its second item, "Open Link in New Window", is the user's choice.
TEST(SiteClicks, ContextMenuOpenLinkInNewWindowReachesTheHandler) {
  SiteSession session(kClicksPage);
  session.choose_from_context_menu("site", 2);
  EXPECT_EQ(session.launched(0), (std::vector<std::string>{"--as=web", "https://example.com/context"}))
      << session.standard_error();
  EXPECT_TRUE(session.count_click(1)) << "the site did not stay";
  EXPECT_EQ(session.site().requests_to("/").size(), 1u);
}

// A key held down on a button whose click handler opens a window: the press opens one address and
// its autorepeats (a click each) open nothing; a new click outside the web is the next launch.
TEST(SiteClicks, AHeldKeyOpensOneAddressNotOnePerRepeat) {
  SiteSession session(kKeysPage);
  session.click("hold");  // focuses the button, and opens its first address
  EXPECT_EQ(session.launched(0), (std::vector<std::string>{"--as=web", "https://example.com/held/0"}))
      << session.standard_error();
  ASSERT_TRUE(session.hold_key("Return")) << "the key did not repeat";
  EXPECT_EQ(session.launched(1), (std::vector<std::string>{"--as=web", "https://example.com/held/1"}));
  session.click("plainmail");
  EXPECT_EQ(session.launched(2), (std::vector<std::string>{"--as=mail", "mailto:someone@example.org"}))
      << "an autorepeat opened an address";
  EXPECT_EQ(session.site().requests_to("/opened").size(), 3u);
}

// A plain link to a PDF document: the view shows it with WebKit's own viewer, whose frame has an
// address of WebKit's own scheme; nothing is launched.
TEST(SiteClicks, APdfLinkShowsTheDocument) {
  SiteSession session(kKeysPage);
  session.click("pdf");
  EXPECT_TRUE(session.shows_red(kLaunchDeadline)) << session.standard_error();
  EXPECT_EQ(session.site().requests_to("/guide.pdf").size(), 1u);
  EXPECT_TRUE(session.site().requests_to("/opened").empty());
}

}  // namespace
