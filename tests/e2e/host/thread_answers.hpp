// A command router for the test host whose answers come from threads of its own, as an
// application's long-running commands do: some at once from a worker, some held until the main loop
// has ended (after the window has closed) and until the application has been destroyed.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "vireo/ipc.hpp"

namespace vireo_test_host {

// The calls the router holds and the worker that answers them.
class ThreadAnswers {
 public:
  ThreadAnswers();
  ~ThreadAnswers();
  ThreadAnswers(const ThreadAnswers&) = delete;
  ThreadAnswers& operator=(const ThreadAnswers&) = delete;

  // Answered by the worker as soon as it gets to it.
  void answer_soon(vireo::CommandReplier replier);
  // Held until answer_held.
  void hold(vireo::CommandReplier replier);
  std::size_t held_count();
  // Starts a thread that answers up to `count` held calls, one by one; the caller joins it.
  std::thread answer_held(std::size_t count);

 private:
  void run_worker();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<vireo::CommandReplier> soon_;
  std::vector<vireo::CommandReplier> held_;
  bool stopping_ = false;
  std::thread worker_;
};

// "answer_on_thread" is answered by the worker, "answer_later" is held, "held_count" answers how many
// are held; every other command goes to `next`.
std::unique_ptr<vireo::CommandRouter> make_thread_answer_router(std::shared_ptr<ThreadAnswers> answers,
                                                                std::unique_ptr<vireo::CommandRouter> next);

}  // namespace vireo_test_host
