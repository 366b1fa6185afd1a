// Start-up failures of the real program: each is a fatal stop with its fixed report and status 7,
// before any window exists.
#include <gtest/gtest.h>

#include <regex>

#include "child_process.hpp"

using namespace std::chrono_literals;

namespace {

const std::string kVelmora = std::string(VELMORA_BINARY_DIR) + "/velmora";

// The report of a fatal stop on the main thread, message first line given.
std::regex main_thread_report(const std::string& message_start) {
  return std::regex(
      "^\nthread 'main' \\([0-9]+\\) panicked at src/lib\\.cpp:[0-9]+:[0-9]+:\n" + message_start +
      "[^\n]*\nnote: run with `VIREO_BACKTRACE=1` environment variable to display a backtrace\n$");
}

e2e::ChildOptions without_display(const e2e::TempDir& home) {
  e2e::ChildOptions options;
  options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY", "VIREO_BACKTRACE"};
  options.set_env = e2e::xdg_home_under(home);
  return options;
}

TEST(Startup, WithoutADisplayTheBuildFailureIsAFatalStop) {
  e2e::TempDir home;
  e2e::ChildProcess app(kVelmora, {}, without_display(home));
  auto status = app.wait(30s);
  ASSERT_TRUE(status);
  ASSERT_TRUE(status->exited);
  EXPECT_EQ(status->code, 7);
  EXPECT_TRUE(
      std::regex_match(app.standard_error(), main_thread_report("error while running vireo application: ")))
      << app.standard_error();
  EXPECT_EQ(app.standard_output(), "");
}

// Finds an address-space limit at which the program loads but cannot reserve the 8 MiB stack of its
// context-creation thread. First the smallest limit that gets as far as the missing display, then
// downwards in steps smaller than the stack until the thread is the first thing that fails.
TEST(Startup, WhenTheContextThreadCannotBeCreatedItIsAFatalStop) {
  e2e::TempDir home;
  auto run = [&](unsigned long limit) {
    auto options = without_display(home);
    options.address_space_limit = limit;
    e2e::ChildProcess app(kVelmora, {}, options);
    auto status = app.wait(30s);
    EXPECT_TRUE(status) << "the program hung with an address-space limit of " << limit;
    return std::make_pair(status.value_or(e2e::ExitStatus{}), app.standard_error());
  };
  unsigned long low = 16ul << 20, high = 16ul << 30;
  while (high - low > (1ul << 20)) {
    const unsigned long limit = low + (high - low) / 2;
    const bool reached_display =
        run(limit).second.find("error while running vireo application") != std::string::npos;
    (reached_display ? high : low) = limit;
  }
  const auto report = main_thread_report("unable to create thread with 8MiB stack: ");
  std::string last_error;
  const unsigned long floor = high > (512ul << 20) ? high - (512ul << 20) : 0;
  for (unsigned long limit = high; limit > floor; limit -= 2ul << 20) {
    auto [status, error] = run(limit);
    last_error = error;
    if (error.find("unable to create thread with 8MiB stack") == std::string::npos) continue;
    EXPECT_TRUE(status.exited);
    EXPECT_EQ(status.code, 7);
    EXPECT_TRUE(std::regex_match(error, report)) << error;
    return;
  }
  FAIL() << "no address-space limit stopped the context-creation thread; last report:\n" << last_error;
}

}  // namespace
