#include "core/retry_backoff.hpp"

#include <algorithm>

namespace vireo {

std::chrono::milliseconds RetryBackoff::next() {
  const auto delay = next_;
  next_ = std::min(next_ * 2, kLongestDelay);
  return delay;
}

}  // namespace vireo
