#include "core/retry_backoff.hpp"

#include <algorithm>

namespace vireo {

std::chrono::milliseconds RetryBackoff::next() {
  const auto delay = next_;
  next_ = std::min(next_ * 2, kLongestDelay);
  return delay;
}

std::chrono::milliseconds ViewRetries::next_delay(Clock::time_point now) {
  // An attempt made before it was due leaves the rest of its step to wait out first.
  const Clock::time_point start = due_ ? std::max(now, *due_) : now;
  step_start_ = start;
  due_ = start + backoff_.next();
  return std::chrono::duration_cast<std::chrono::milliseconds>(*due_ - now);
}

bool ViewRetries::network_changed(bool available, Clock::time_point now) {
  const bool returned = available_ == false && available;
  available_ = available;
  return returned && step_start_ && now >= *step_start_;
}

}  // namespace vireo
