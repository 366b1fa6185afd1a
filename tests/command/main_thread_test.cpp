// Answers given from other threads reach the main thread only through its main loop: never run in
// place on the answering thread, not even once the main loop has ended and the default main context
// is free for any thread to take.
#include "main_thread.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Iterates the default main context until `done` or the deadline.
template <class Done>
bool iterate_until(Done done, std::chrono::milliseconds timeout = 5s) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::yield();
  }
  return true;
}

TEST(MainThread, WorkFromAnotherThreadWaitsForTheMainLoop) {
  vireo::gtk::record_main_thread();
  const auto main_id = std::this_thread::get_id();
  std::optional<std::thread::id> ran_on;
  // No main loop runs and nobody owns the default context, as after g_main_loop_run has returned.
  std::thread worker([&] { vireo::gtk::run_on_main_thread([&] { ran_on = std::this_thread::get_id(); }); });
  worker.join();
  EXPECT_EQ(ran_on, std::nullopt) << "the work ran on the thread that gave it";

  ASSERT_TRUE(iterate_until([&] { return ran_on.has_value(); }));
  EXPECT_EQ(ran_on, main_id);
}

TEST(MainThread, WorkOnTheMainThreadRunsAtOnce) {
  vireo::gtk::record_main_thread();
  bool ran = false;
  vireo::gtk::run_on_main_thread([&] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_TRUE(vireo::gtk::on_main_thread());
  bool elsewhere = true;
  std::thread([&] { elsewhere = vireo::gtk::on_main_thread(); }).join();
  EXPECT_FALSE(elsewhere);
}

}  // namespace
