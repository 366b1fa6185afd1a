// When each call of a sequential run reached native code, on the steady clock in microseconds. With
// one call in flight at a time, the gap between two arrivals is one whole round trip; the page's own
// clock steps in whole milliseconds, too coarse for per-call figures.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

class ArrivalLog {
 public:
  ArrivalLog() { times_.reserve(4096); }

  void clear() { times_.clear(); }
  void record() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    times_.push_back(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
  }

  // One line the runner reads: "<series> gaps=<n> p50_us=<x> p95_us=<y>".
  std::string summary(const char* series) const {
    std::vector<std::int64_t> gaps;
    for (std::size_t i = 1; i < times_.size(); ++i) gaps.push_back(times_[i] - times_[i - 1]);
    std::sort(gaps.begin(), gaps.end());
    char line[160];
    std::snprintf(line, sizeof line, "%s gaps=%zu p50_us=%lld p95_us=%lld", series, gaps.size(),
                  static_cast<long long>(percentile(gaps, 50)), static_cast<long long>(percentile(gaps, 95)));
    return line;
  }

 private:
  // Nearest rank of sorted values; -1 when there are none.
  static std::int64_t percentile(const std::vector<std::int64_t>& sorted, std::size_t percent) {
    if (sorted.empty()) return -1;
    const std::size_t rank = (percent * sorted.size() + 99) / 100;
    return sorted[std::max<std::size_t>(rank, 1) - 1];
  }

  std::vector<std::int64_t> times_;
};

}  // namespace bench
