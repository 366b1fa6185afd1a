// The decisions behind the error page of an unreachable site: when it is shown, what it says, and
// how long the window waits between its own retries.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/address_text.hpp"
#include "core/load_error_page.hpp"
#include "core/retry_backoff.hpp"

namespace {

using std::chrono::milliseconds;
using vireo::LoadFailureKind;

TEST(RetryBackoff, DoublesFromTwoSecondsToAMinuteAndStartsOverOnReset) {
  vireo::RetryBackoff backoff;
  std::vector<long> seconds;
  for (int i = 0; i < 8; ++i) seconds.push_back(static_cast<long>(backoff.next().count() / 1000));
  EXPECT_EQ(seconds, (std::vector<long>{2, 4, 8, 16, 32, 60, 60, 60}));
  backoff.reset();
  EXPECT_EQ(backoff.next(), milliseconds(2000));
  EXPECT_EQ(backoff.next(), milliseconds(4000));
}

// A site that fails at a new address each time (a redirect chain that never ends) is tried again at
// the view's one pace; only a success or the user's act starts it over.
TEST(ViewRetries, OneScheduleForTheViewWhateverAddressFails) {
  vireo::ViewRetries retries;
  std::vector<long> seconds;
  auto now = vireo::ViewRetries::Clock::time_point{};
  const auto attempt = [&](const std::string& address) {
    retries.failed(address);
    EXPECT_EQ(retries.address(), address);
    const auto delay = retries.next_delay(now);
    seconds.push_back(static_cast<long>(delay.count() / 1000));
    now += delay;  // the next attempt is made when due
  };
  for (int i = 0; i < 7; ++i) attempt("http://127.0.0.1:8080/loop" + std::to_string(1000 + i));
  EXPECT_EQ(seconds, (std::vector<long>{2, 4, 8, 16, 32, 60, 60}));

  retries.user_acted();
  attempt("http://127.0.0.1:8080/other");
  attempt("https://velmora.app/");
  EXPECT_EQ(seconds.back(), 4);

  // Another kind of address failed: nothing to retry, but the schedule goes on.
  retries.forget();
  EXPECT_FALSE(retries.address());
  attempt("https://velmora.app/again");
  EXPECT_EQ(seconds.back(), 8);

  retries.succeeded();
  EXPECT_FALSE(retries.address());
  attempt("https://velmora.app/down");
  EXPECT_EQ(seconds.back(), 2);
}

// The network monitor reports every change of the routes, mostly with the network available all
// along: only its return brings the attempt due forward, once per step of the schedule, so that a
// flapping network has the site asked no more often than the schedule does.
TEST(ViewRetries, TheNetworksReturnBringsTheAttemptDueForwardOncePerStep) {
  using namespace std::chrono_literals;
  vireo::ViewRetries retries;
  const auto t0 = vireo::ViewRetries::Clock::time_point{};
  retries.failed("https://velmora.app/");
  EXPECT_EQ(retries.next_delay(t0), 2s);  // due at 2 s

  EXPECT_FALSE(retries.network_changed(true, t0 + 100ms)) << "the first report is no return";
  EXPECT_FALSE(retries.network_changed(true, t0 + 200ms)) << "a change of routes is no return";
  EXPECT_FALSE(retries.network_changed(false, t0 + 300ms));
  EXPECT_TRUE(retries.network_changed(true, t0 + 1s));
  EXPECT_FALSE(retries.network_changed(true, t0 + 1100ms));

  // That early attempt fails: it was the one due at 2 s, so the next is due a step (4 s) after that.
  EXPECT_EQ(retries.next_delay(t0 + 1200ms), 4800ms);
  EXPECT_FALSE(retries.network_changed(false, t0 + 1500ms));
  EXPECT_FALSE(retries.network_changed(true, t0 + 1600ms)) << "two attempts in one step";
  // The next step has begun (at 2 s): its attempt may come early once.
  EXPECT_FALSE(retries.network_changed(false, t0 + 2500ms));
  EXPECT_TRUE(retries.network_changed(true, t0 + 3s));
  EXPECT_EQ(retries.next_delay(t0 + 3100ms), 14s - 3100ms);  // due at 6 s + 8 s
  EXPECT_FALSE(retries.network_changed(false, t0 + 4s));
  EXPECT_FALSE(retries.network_changed(true, t0 + 5s));

  // An attempt made when due leaves nothing of its step: the next step starts at its failure.
  EXPECT_EQ(retries.next_delay(t0 + 14500ms), 16s);
  EXPECT_FALSE(retries.network_changed(false, t0 + 15s));
  EXPECT_TRUE(retries.network_changed(true, t0 + 15500ms));

  // The user's act starts the schedule over, from the time of the next failure.
  retries.user_acted();
  EXPECT_EQ(retries.next_delay(t0 + 16s), 2s);
}

TEST(LoadErrorPage, ShownOnlyForUnreachableWebSites) {
  struct Case {
    LoadFailureKind kind;
    const char* address;
    bool shown;
  };
  const Case cases[] = {
      {LoadFailureKind::Unreachable, "http://127.0.0.1:8080/", true},
      {LoadFailureKind::Unreachable, "https://velmora.app/account?x=1", true},
      {LoadFailureKind::Cancelled, "https://velmora.app/", false},
      {LoadFailureKind::HandedOver, "https://velmora.app/file.zip", false},
      {LoadFailureKind::Unreachable, "vireo://localhost/index.html", false},
      {LoadFailureKind::Unreachable, "file:///tmp/missing.html", false},
      {LoadFailureKind::Unreachable, "not an address", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vireo::shows_load_error_page(c.kind, c.address), c.shown) << c.address;
  }
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(LoadErrorPage, SaysWhatFailedAsTextAndRunsNothingButItsOwnButton) {
  const std::string page = vireo::render_load_error_page(R"(http://h/"><script>alert(1)</script>?a=1&b='2')",
                                                         "Could not connect: <b>refused</b> & \"gone\"");
  EXPECT_NE(page.find("Can't reach the site"), std::string::npos);
  // The address twice (shown, and in the button's data), the reason once, all as text.
  EXPECT_EQ(count(page, "http://h/&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;?a=1&amp;b=&#39;2&#39;"),
            2u);
  EXPECT_EQ(count(page, "Could not connect: &lt;b&gt;refused&lt;/b&gt; &amp; &quot;gone&quot;"), 1u);
  EXPECT_EQ(count(page, "<script"), 1u);
  EXPECT_EQ(count(page, "<b>"), 0u);
  EXPECT_NE(page.find(">Try again</button>"), std::string::npos);
  // It may load and send nothing, so it cannot call native commands either.
  EXPECT_NE(page.find("content=\"default-src 'none';"), std::string::npos);
  EXPECT_NE(page.find("@media (prefers-color-scheme: dark)"), std::string::npos);
}

// A site chooses its address's length: the page shows a readable part of it, and its button still
// loads the whole address.
TEST(LoadErrorPage, ShowsALongAddressCutAndTriesTheWholeOneAgain) {
  const std::string address = "https://velmora.app/" + std::string(200'000, 'x');
  const std::string page = vireo::render_load_error_page(address, "Too many redirects");
  const std::string shown =
      "https://velmora.app/" + std::string(vireo::kShownAddressLength - 20, 'x') + "…</span>";
  EXPECT_NE(page.find("<span class=\"address\">" + shown), std::string::npos);
  EXPECT_NE(page.find("data-address=\"" + address + "\""), std::string::npos);
  EXPECT_LT(page.size(), address.size() + 10'000) << "the whole address is shown as well";
}

}  // namespace
