// How many diagnostic lines one source may write over time: a token bucket. Each line spends a
// token; tokens come back one per refill period up to the capacity. When the bucket runs dry, one
// notice says that further lines are not reported; the next notice can only follow lines that a
// refill has allowed again. Time comes in as an argument, so tests drive it with their own clock.
#pragma once

#include <chrono>

namespace vireo {

class ReportBudget {
 public:
  using Clock = std::chrono::steady_clock;

  enum class Verdict {
    Report,  // write the line
    Notice,  // write the notice that further lines are not reported instead
    Silent,  // write nothing
  };

  // A full bucket at `now`.
  ReportBudget(unsigned capacity, Clock::duration refill_period, Clock::time_point now);

  // Spends a token for one line at `now`. `now` never goes back (a steady clock).
  Verdict take(Clock::time_point now);

 private:
  void refill(Clock::time_point now);

  unsigned capacity_;
  Clock::duration refill_period_;
  unsigned tokens_;
  Clock::time_point last_refill_;
  bool noticed_ = false;  // the notice for the current dry spell has been written
};

}  // namespace vireo
