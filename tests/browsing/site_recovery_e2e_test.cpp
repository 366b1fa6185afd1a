// Started while the site is down, the window shows the error page (its address, the reason and a
// "Try again" button, in the light and the dark scheme) and shows the site by itself once the site
// is up again.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "loopback_server.hpp"
#include "site_session.hpp"
#include "x11_capture.hpp"

namespace {

using namespace std::chrono_literals;
using browsing::SiteSession;

struct Scheme {
  const char* name;
  const char* gtk_theme;
  e2e::Rgb background;  // the page's background colour in this scheme
};

// Names the case in test listings.
void PrintTo(const Scheme& scheme, std::ostream* out) {
  *out << scheme.name;
}

class ErrorPage : public testing::TestWithParam<Scheme> {};

// Waits until the window shows a picture whose top left corner has `colour`.
std::optional<e2e::Screenshot> wait_for_picture(SiteSession& session, e2e::Rgb colour,
                                                std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    auto shot = e2e::capture_window(session.display().name(), session.window().id);
    if (shot && shot->width > 10 && shot->at(5, 5) == colour) return shot;
  }
  return std::nullopt;
}

// What the page holds as text, copied as a user would (select all, copy) and read from the
// clipboard, once it contains `expected`.
std::string copy_page_text(SiteSession& session, const std::string& expected,
                           std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string text;
  while (std::chrono::steady_clock::now() < deadline && text.find(expected) == std::string::npos) {
    session.keys("ctrl+a");
    session.keys("ctrl+c");
    text = e2e::clipboard_text(session.display().name(), 2s).value_or("");
  }
  return text;
}

TEST_P(ErrorPage, ShowsTheAddressWhyAndTryAgainThenTheSiteByItself) {
  SiteSession session(GetParam().gtk_theme);  // nothing listens on the site's port yet

  auto shot = wait_for_picture(session, GetParam().background, 30s);
  ASSERT_TRUE(shot) << "the error page's background never showed\n" << session.app().standard_error();
  const std::string picture = std::string(TEST_OUTPUT_DIR) + "/error-page-" + GetParam().name + ".png";
  EXPECT_TRUE(shot->save_png(picture)) << picture;

  const std::string text = copy_page_text(session, "Try again", 30s);
  EXPECT_NE(text.find("Can't reach the site"), std::string::npos) << text;
  EXPECT_NE(text.find("The site at " + browsing::site_address() + " could not be reached."),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Connection refused"), std::string::npos) << text;
  EXPECT_NE(text.find("Try again"), std::string::npos) << text;

  // The site comes up: the window loads it without a click, within the retry schedule.
  e2e::LoopbackServer site(browsing::kSitePort);
  site.serve("/",
             {200, "text/html", {}, "<!doctype html><title>site</title><script>fetch('/loaded')</script>"});
  EXPECT_TRUE(site.wait_for("/loaded", 75s)) << session.app().standard_error();
}

std::string scheme_name(const testing::TestParamInfo<Scheme>& param) {
  return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Schemes, ErrorPage,
                         testing::Values(Scheme{"light", "", {0xf6, 0xf6, 0xf6}},
                                         Scheme{"dark", "Adwaita:dark", {0x2f, 0x2f, 0x2f}}),
                         scheme_name);

}  // namespace
