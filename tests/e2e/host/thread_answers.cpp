/*
 * Keeps command repliers in two queues under one mutex, and answers them off the routing thread. A
 * worker thread, started in the constructor, drains the soon queue and answers each call with a
 * fixed text. Held repliers wait until answer_held moves some of them into a new thread that
 * answers them. The router sends three commands here and passes every other call to the next
 * router.
 */
#include "thread_answers.hpp"

#include <string_view>
#include <utility>

namespace vireo_test_host {

ThreadAnswers::ThreadAnswers() : worker_([this] { run_worker(); }) {}

ThreadAnswers::~ThreadAnswers() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // The worker still answers every queued call before it returns, so the join waits for them; held
  // calls are not answered here.
  worker_.join();
}

void ThreadAnswers::answer_soon(vireo::CommandReplier replier) {
  {
    const std::lock_guard lock(mutex_);
    soon_.push_back(std::move(replier));
  }
  wake_.notify_all();
}

void ThreadAnswers::hold(vireo::CommandReplier replier) {
  const std::lock_guard lock(mutex_);
  held_.push_back(std::move(replier));
}

std::size_t ThreadAnswers::held_count() {
  const std::lock_guard lock(mutex_);
  return held_.size();
}

std::thread ThreadAnswers::answer_held(std::size_t count) {
  std::vector<vireo::CommandReplier> taken;
  {
    const std::lock_guard lock(mutex_);
    while (!held_.empty() && taken.size() < count) {
      // Takes from the back, so the newest held calls go first: held A, B, C with count 2 answers
      // C, then B.
      taken.push_back(std::move(held_.back()));
      held_.pop_back();
    }
  }
  // The thread owns its own vector, so it answers without the mutex while held_ keeps changing.
  return std::thread([taken = std::move(taken)]() mutable {
    for (auto& replier : taken) vireo::respond_with_result(std::move(replier), "answered late");
  });
}

void ThreadAnswers::run_worker() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_ || !soon_.empty(); });
    // Reached only when stopping with nothing queued.
    if (soon_.empty()) return;
    vireo::CommandReplier replier = std::move(soon_.front());
    soon_.pop_front();
    // Unlocked while answering, so answer_soon and hold are not blocked meanwhile.
    lock.unlock();
    vireo::respond_with_result(std::move(replier), "answered from a thread");
    lock.lock();
  }
}

namespace {

class ThreadAnswerRouter final : public vireo::CommandRouter {
 public:
  ThreadAnswerRouter(std::shared_ptr<ThreadAnswers> answers, std::unique_ptr<vireo::CommandRouter> next)
      : answers_(std::move(answers)), next_(std::move(next)) {}

  bool route(vireo::CommandCall call) override {
    const std::string_view command = call.message.command;
    if (command == "answer_on_thread") {
      answers_->answer_soon(std::move(call.replier));
    } else if (command == "answer_later") {
      answers_->hold(std::move(call.replier));
    } else if (command == "held_count") {
      vireo::respond_with_json(std::move(call.replier), answers_->held_count());
    } else {
      return next_->route(std::move(call));
    }
    // True tells the caller this router took the call.
    return true;
  }

 private:
  std::shared_ptr<ThreadAnswers> answers_;
  std::unique_ptr<vireo::CommandRouter> next_;
};

}  // namespace

std::unique_ptr<vireo::CommandRouter> make_thread_answer_router(std::shared_ptr<ThreadAnswers> answers,
                                                                std::unique_ptr<vireo::CommandRouter> next) {
  return std::make_unique<ThreadAnswerRouter>(std::move(answers), std::move(next));
}

}  // namespace vireo_test_host
