// The browser keys pressed into the real window on the loopback site: the reload keys show the
// changed page, Alt+Left and Alt+Right go back and forward, and a page that cancels a key keeps it.
#include <gtest/gtest.h>

#include <string>

#include "loopback_server.hpp"
#include "site_session.hpp"

namespace {

using namespace std::chrono_literals;
using browsing::SiteSession;

// A page that reports each time it is shown, with `script` of its own.
e2e::HttpResponse page(const std::string& shown, const std::string& body = "",
                       const std::string& script = "") {
  return {200,
          "text/html",
          {},
          "<!doctype html><title>" + shown + "</title><body>" + body +
              "<script>addEventListener('pageshow', () => fetch('/" + shown + "'));" + script + "</script>"};
}

TEST(SiteKeys, ReloadKeysShowTheChangedPageUnlessThePageKeepsTheKey) {
  e2e::LoopbackServer site(browsing::kSitePort);
  site.serve("/", page("shown-0"));
  SiteSession session;
  ASSERT_TRUE(site.wait_for("/shown-0", 30s)) << session.app().standard_error();

  const char* keys[] = {"F5", "ctrl+r", "shift+F5", "ctrl+shift+r"};
  int version = 0;
  for (const char* key : keys) {
    const std::string shown = "shown-" + std::to_string(++version);
    site.serve("/", page(shown));
    session.keys(key);
    ASSERT_TRUE(site.wait_for("/" + shown, 20s)) << key;
  }

  // A page that keeps F5 for itself: F5 reaches it and reloads nothing; Ctrl+R still reloads.
  site.serve("/", page("shown-keeps", "",
                       "addEventListener('keydown', (e) => {"
                       "  if (e.key === 'F5') { e.preventDefault(); fetch('/kept-F5'); } });"));
  session.keys("ctrl+r");
  ASSERT_TRUE(site.wait_for("/shown-keeps", 20s));
  session.keys("F5");
  ASSERT_TRUE(site.wait_for("/kept-F5", 20s));
  site.serve("/", page("shown-last"));
  session.keys("ctrl+r");
  ASSERT_TRUE(site.wait_for("/shown-last", 20s));
  EXPECT_EQ(site.requests_to("/").size(), 7u) << "F5 reloaded a page that kept it";
}

TEST(SiteKeys, AltLeftAndAltRightGoBackAndForwardUnlessThePageKeepsThem) {
  // Each page is one link over the whole window to the next.
  const auto link = [](const std::string& to) {
    return "<a href='" + to + "' style='position:fixed;inset:0;display:block'>next</a>";
  };
  e2e::LoopbackServer site(browsing::kSitePort);
  site.serve("/", page("a-shown", link("/b")));
  site.serve("/b", page("b-shown", link("/c")));
  site.serve("/c",
             page("c-shown", "",
                  "addEventListener('keydown', (e) => {"
                  "  if (e.altKey && e.key === 'ArrowLeft') { e.preventDefault(); fetch('/kept'); } });"));
  SiteSession session;
  ASSERT_TRUE(site.wait_for("/a-shown", 30s)) << session.app().standard_error();
  session.click_middle();
  ASSERT_TRUE(site.wait_for("/b-shown", 20s));

  session.keys("alt+Left");
  ASSERT_TRUE(site.wait_for("/a-shown", 20s, 1)) << "Alt+Left did not go back";
  session.keys("alt+Right");
  ASSERT_TRUE(site.wait_for("/b-shown", 20s, 1)) << "Alt+Right did not go forward";

  // The last page keeps Alt+Left: it stays, and F5 reloads it.
  session.click_middle();
  ASSERT_TRUE(site.wait_for("/c-shown", 20s));
  session.keys("alt+Left");
  ASSERT_TRUE(site.wait_for("/kept", 20s));
  session.keys("F5");
  ASSERT_TRUE(site.wait_for("/c-shown", 20s, 1));
  EXPECT_EQ(site.requests_to("/b-shown").size(), 2u) << "Alt+Left left a page that kept it";
}

}  // namespace
