// The line budget of diagnostics, driven by a clock of the test's own.
#include "core/report_budget.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::chrono_literals;
using vireo::ReportBudget;
using Verdict = ReportBudget::Verdict;

// What `take` says at each step, one letter per line asked for: R report, N notice, S silent.
std::string take(ReportBudget& budget, ReportBudget::Clock::time_point now, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    switch (budget.take(now)) {
      case Verdict::Report:
        out += 'R';
        break;
      case Verdict::Notice:
        out += 'N';
        break;
      case Verdict::Silent:
        out += 'S';
        break;
    }
  }
  return out;
}

const ReportBudget::Clock::time_point kStart{};

TEST(ReportBudget, AFullBucketThenOneNoticeThenSilence) {
  ReportBudget budget(3, 10s, kStart);
  EXPECT_EQ(take(budget, kStart, 6), "RRRNSS");
  EXPECT_EQ(take(budget, kStart + 9s, 2), "SS");
}

TEST(ReportBudget, RefillsOneLinePerPeriodAndANewDrySpellGetsItsOwnNotice) {
  ReportBudget budget(3, 10s, kStart);
  EXPECT_EQ(take(budget, kStart, 4), "RRRN");
  EXPECT_EQ(take(budget, kStart + 10s, 3), "RNS");
  // 25 seconds later: two periods have passed, the half period is kept for the next token.
  EXPECT_EQ(take(budget, kStart + 35s, 3), "RRN");
  EXPECT_EQ(take(budget, kStart + 40s, 2), "RN");
}

TEST(ReportBudget, NeverHoldsMoreThanItsCapacity) {
  ReportBudget budget(3, 10s, kStart);
  EXPECT_EQ(take(budget, kStart + 1h, 5), "RRRNS");
  // An idle spell while full earns nothing beyond the capacity.
  ReportBudget idle(2, 10s, kStart);
  EXPECT_EQ(take(idle, kStart + 1h, 1), "R");
  EXPECT_EQ(take(idle, kStart + 1h + 10s, 3), "RRN");
}

// A source that asks all the time gets the capacity, then one line per period, with one notice
// after each of them: the number of lines grows with time, never with the number of attempts.
TEST(ReportBudget, LinesOverTimeAreBoundedWhateverTheRate) {
  ReportBudget budget(16, 30s, kStart);
  int written = 0;
  for (int second = 0; second < 600; ++second) {
    for (int i = 0; i < 100; ++i) {
      if (budget.take(kStart + std::chrono::seconds(second)) != Verdict::Silent) ++written;
    }
  }
  // 16 lines and a notice at once, then a line and a notice for each of the 19 refills in 600 s.
  EXPECT_EQ(written, 17 + 2 * 19);
}

}  // namespace
