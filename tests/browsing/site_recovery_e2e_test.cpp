// Started while the site is down, the window shows the error page (its address, the reason and a
// "Try again" button, in the light and the dark scheme) and shows the site by itself once the site
// is up again. A server that takes the connection and never answers gets the error page too, once
// the load's deadline has passed; a site that redirects without end is asked at the retries' pace.
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "core/load_error_page.hpp"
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

// Listens on the site's port and never accepts: the system completes each connection, and the
// request sent on it is never answered.
class SilentServer {
 public:
  explicit SilentServer(int port) : fd_(e2e::listen_on_loopback(port)) {}
  ~SilentServer() { ::close(fd_); }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

 private:
  int fd_;
};

TEST(NoAnswer, TheErrorPageComesByTheDeadlineAndTheSiteByItselfOnceItAnswers) {
  auto silent = std::make_optional<SilentServer>(browsing::kSitePort);
  SiteSession session;

  const std::string text = copy_page_text(session, "Try again", vireo::kLoadCommitDeadline + 30s);
  EXPECT_NE(text.find("The site at " + browsing::site_address() + " could not be reached."),
            std::string::npos)
      << text << "\n"
      << session.app().standard_error();
  EXPECT_NE(text.find(vireo::kNoAnswerReason), std::string::npos) << text;

  silent.reset();
  e2e::LoopbackServer site(browsing::kSitePort);
  site.serve("/",
             {200, "text/html", {}, "<!doctype html><title>site</title><script>fetch('/loaded')</script>"});
  EXPECT_TRUE(site.wait_for("/loaded", 60s)) << session.app().standard_error();
}

// Every address redirects to a new one: WebKit gives up on each chain after about twenty requests,
// and the window tries again on the view's one schedule (2 s, 4 s, 8 s, ...), not from the start
// at each new failing address.
TEST(RedirectLoop, IsTriedAgainAtTheRetriesPace) {
  constexpr int kAddresses = 4000;
  e2e::LoopbackServer site(browsing::kSitePort);
  const auto loop = [](int n) { return "/loop" + std::to_string(n); };
  site.serve("/", {302, "text/plain", {{"Location", loop(0)}}, ""});
  for (int n = 0; n < kAddresses; ++n)
    site.serve(loop(n), {302, "text/plain", {{"Location", loop(n + 1)}}, ""});
  SiteSession session;
  ASSERT_TRUE(site.wait_for("/", 30s)) << session.app().standard_error();

  constexpr auto kWatched = 60s;
  std::this_thread::sleep_for(kWatched);
  std::size_t requests = site.requests_to("/").size();
  for (int n = 0; n < kAddresses; ++n) requests += site.requests_to(loop(n)).size();
  // Attempts start at 0, 2, 6, 14 and 30 s (the next at 62 s): five chains of about 21 requests. A
  // schedule that started over at each new address would try every 2 s, some 30 chains.
  EXPECT_GE(requests, 2u * 21u) << "the window stopped trying";
  EXPECT_LE(requests, 6u * 21u) << "the window tried again too often";
}

INSTANTIATE_TEST_SUITE_P(Schemes, ErrorPage,
                         testing::Values(Scheme{"light", "", {0xf6, 0xf6, 0xf6}},
                                         Scheme{"dark", "Adwaita:dark", {0x2f, 0x2f, 0x2f}}),
                         scheme_name);

}  // namespace
