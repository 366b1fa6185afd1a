// The embedded welcome page in a real web view under the application's own origin, greeting a user
// through the real bridge, scheme, access test and router.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "child_process.hpp"
#include "loopback_server.hpp"

using namespace std::chrono_literals;
using nlohmann::json;

namespace {

TEST(WelcomePage, GreetsWhatWasTypedAndShowsItAsText) {
  e2e::LoopbackServer reports;
  e2e::TempDir home;
  e2e::ChildOptions options;
  options.set_env = e2e::xdg_home_under(home);
  e2e::ChildProcess app(
      VIREO_TEST_HOST,
      {"index.html#report=" + reports.origin(), "--inject", E2E_PAGES_DIR "/welcome-driver.js"}, options);
  auto report = reports.wait_for("/report", 60s);
  ASSERT_TRUE(report) << app.standard_error();
  const json result = json::parse(report->param("result").value_or("null"));
  const std::string tail = "! You've been greeted from C++!";
  EXPECT_EQ(result["shown"], (json{{{"text", "Hello, Ada" + tail}, {"elements", 0}},
                                   {{"text", "Hello, " + tail}, {"elements", 0}},
                                   {{"text", "Hello,   <b>bold</b> & \"q\"  " + tail}, {"elements", 0}}}));
  EXPECT_EQ(result["href"], "vireo://localhost/index.html") << "the form submission navigated";
  EXPECT_EQ(result["title"], "Vireo App");
  EXPECT_EQ(result["heading"], "Welcome to Vireo");
  EXPECT_EQ(result["logos"], (json{true, true, true}));
}

}  // namespace
