// The decisions behind the error page of an unreachable site: when it is shown, what it says, and
// how long the window waits between its own retries.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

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

}  // namespace
