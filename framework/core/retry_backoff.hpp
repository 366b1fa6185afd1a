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
class ViewRetries {
 public:
  // A load of `address` failed and the error page stands for it now.
  void failed(std::string address) { address_ = std::move(address); }
  // A load failed that the error page does not stand for (the application's own pages, a file):
  // nothing to try again.
  void forget() { address_.reset(); }
  // The wait before the next attempt, by the view's schedule.
  std::chrono::milliseconds next_delay() { return backoff_.next(); }
  // A load succeeded: nothing to try again, and the schedule starts over.
  void succeeded() {
    address_.reset();
    backoff_.reset();
  }
  // The user acted (Try again, a reload key, a click): the next wait is the first one again.
  void user_acted() { backoff_.reset(); }

  const std::optional<std::string>& address() const { return address_; }

 private:
  std::optional<std::string> address_;
  RetryBackoff backoff_;
};

}  // namespace vireo
