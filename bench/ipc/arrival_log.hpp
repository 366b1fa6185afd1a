// When each call of a sequential run reached native code, on the steady clock in microseconds. With
// one call in flight at a time, the gap between two arrivals is one whole round trip; the page's own
// clock steps in whole milliseconds, too coarse for per-call figures. A page that interleaves series
// in blocks marks where each block begins, so that no gap spans the other series' calls between.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace bench {

class ArrivalLog {
 public:
  ArrivalLog() { gaps_.reserve(4096); }

  void clear() {
    gaps_.clear();
    last_.reset();
  }
  // The next arrival begins a new block: it makes no gap with the one before.
  void begin_block() { last_.reset(); }
  void record() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const std::int64_t us = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    if (last_) gaps_.push_back(us - *last_);
    last_ = us;
  }

  // One line the runner reads: "<series> gaps=<n> p50_us=<x> p95_us=<y>".
  std::string summary(const char* series) const {
    std::vector<std::int64_t> gaps = gaps_;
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

  std::vector<std::int64_t> gaps_;
  std::optional<std::int64_t> last_;
};

}  // namespace bench
