// How long a window waits before it loads an unreachable site again by itself: the wait doubles
// after every failed attempt, from two seconds up to a minute, so that a site that stays down is
// not asked again and again.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>

namespace vireo {

class RetryBackoff {
 public:
  static constexpr std::chrono::milliseconds kFirstDelay{2'000};
  static constexpr std::chrono::milliseconds kLongestDelay{60'000};

  // The wait before the next attempt; each call gives the following step (2 s, 4 s, 8 s, ... 60 s).
  std::chrono::milliseconds next();
  // Starts the schedule again from the first delay.
  void reset() { next_ = kFirstDelay; }

 private:
  std::chrono::milliseconds next_ = kFirstDelay;
};

// The retries of one web view: the address its error page stands for, and one schedule for the
// view whatever address fails, so that a site failing at a new address each time (a redirect chain
// that never ends) is asked no more often than one failing at the same address. Only a load that
// succeeds or the user's act starts the schedule over.
//
// The network's return (unavailable, then available) is worth an attempt at once, but it takes the
// place of the attempt the schedule has due, and does not add one: after an early attempt fails, the
// next is due a step after the time the early one was due. So a flapping network, or one that
// reports every change of its routes, makes a failing site be asked no more often than the schedule.
class ViewRetries {
 public:
  using Clock = std::chrono::steady_clock;

  // A load of `address` failed and the error page stands for it now.
  void failed(std::string address) { address_ = std::move(address); }
  // A load failed that the error page does not stand for (the application's own pages, a file):
  // nothing to try again.
  void forget() { address_.reset(); }
  // The wait from `now` until the next attempt is due, by the view's schedule.
  std::chrono::milliseconds next_delay(Clock::time_point now);
  // The network monitor says at `now` whether the network is `available`: true when that is its
  // return and the attempt due has not been made early already, so that one is made at once.
  bool network_changed(bool available, Clock::time_point now);
  // A load succeeded: nothing to try again, and the schedule starts over.
  void succeeded() {
    address_.reset();
    start_over();
  }
  // The user acted (Try again, a reload key, a click): the next wait is the first one again.
  void user_acted() { start_over(); }

  const std::optional<std::string>& address() const { return address_; }

 private:
  void start_over() {
    backoff_.reset();
    due_.reset();
    step_start_.reset();
  }

  std::optional<std::string> address_;
  RetryBackoff backoff_;
  std::optional<Clock::time_point> due_;         // when the next attempt is due
  std::optional<Clock::time_point> step_start_;  // when the step that ends at `due_` began
  std::optional<bool> available_;                // the network, as last reported
};

}  // namespace vireo
