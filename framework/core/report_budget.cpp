#include "core/report_budget.hpp"

#include <algorithm>

namespace vireo {

ReportBudget::ReportBudget(unsigned capacity, Clock::duration refill_period, Clock::time_point now)
    : capacity_(capacity), refill_period_(refill_period), tokens_(capacity), last_refill_(now) {}

void ReportBudget::refill(Clock::time_point now) {
  if (now <= last_refill_ || refill_period_ <= Clock::duration::zero()) return;
  const auto periods = (now - last_refill_) / refill_period_;
  if (periods <= 0) return;
  if (static_cast<unsigned long long>(periods) >= capacity_ - tokens_) {
    tokens_ = capacity_;
    last_refill_ = now;
  } else {
    tokens_ += static_cast<unsigned>(periods);
    // Keep the part of a period that has passed, so that tokens come back at an even pace.
    last_refill_ += periods * refill_period_;
  }
}

ReportBudget::Verdict ReportBudget::take(Clock::time_point now) {
  refill(now);
  if (tokens_ > 0) {
    --tokens_;
    noticed_ = false;
    return Verdict::Report;
  }
  if (noticed_) return Verdict::Silent;
  noticed_ = true;
  return Verdict::Notice;
}

}  // namespace vireo
