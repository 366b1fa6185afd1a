// How long a window waits before it loads an unreachable site again by itself: the wait doubles
// after every failed attempt, from two seconds up to a minute, so that a site that stays down is
// not asked again and again.
#pragma once

#include <chrono>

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

}  // namespace vireo
