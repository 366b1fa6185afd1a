// Answers that come from other threads: while the page reloads over hundreds of asset fetches and
// calls in flight, once the window has closed and the main loop has ended, and once the application
// has been destroyed. Every answer must reach the main thread through its main loop or go nowhere;
// none may run on the answering thread (ThreadSanitizer builds of this test report any that does).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "child_process.hpp"
#include "loopback_server.hpp"
#include "x11_windows.hpp"

using namespace std::chrono_literals;
using nlohmann::json;

namespace {

TEST(ThreadAnswers, ReachTheMainLoopOrNothingAcrossReloadsCloseAndTeardown) {
  constexpr int kReloads = 8;
  constexpr int kHeld = 60;
  e2e::LoopbackServer site;
  e2e::TempDir home;
  e2e::ChildOptions options;
  options.set_env = e2e::xdg_home_under(home);
  const std::string url = "vireo://localhost/late.html?report=" + site.origin() +
                          "&reloads=" + std::to_string(kReloads) + "&held=" + std::to_string(kHeld);
  e2e::ChildProcess app(VIREO_TEST_HOST, {url, "--pages", E2E_PAGES_DIR, "--thread-answers"}, options);
  e2e::X11Display x;

  // Every reload but the last dropped its requests in flight; the last page's all came back.
  const auto report = site.wait_for("/report", 100s);
  ASSERT_TRUE(report) << "no report from the page; stderr:\n" << app.standard_error();
  const json result = json::parse(report->param("result").value_or("null"));
  EXPECT_EQ(result, (json{{"round", kReloads}, {"answered", 500}, {"held", kHeld}}));

  const auto windows = x.wait_for_windows(app.pid(), 1, 20s);
  ASSERT_EQ(windows.size(), 1u);
  x.request_close(windows[0].id);
  const auto status = app.wait(60s);
  ASSERT_TRUE(status) << "the process did not end after the close request";
  EXPECT_TRUE(status->exited) << "killed by signal " << status->code << "; stderr:\n" << app.standard_error();
  EXPECT_EQ(status->code, 0) << app.standard_error();
  EXPECT_NE(app.standard_output().find("answered " + std::to_string(kHeld) + " held calls late"),
            std::string::npos)
      << app.standard_output();
}

}  // namespace
