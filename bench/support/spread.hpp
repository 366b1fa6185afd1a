// Summaries of repeated measures for the benchmarks' reports: the median with its spread (the middle
// half and the whole range), and the median of paired ratios (each round's two measures divided), so
// that a slow stretch of the machine moves both sides of a pair together rather than one side alone.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

struct Spread {
  std::size_t count = 0;
  double median = 0;
  double low_quartile = 0;
  double high_quartile = 0;
  double min = 0;
  double max = 0;
};

// Quartiles by linear interpolation between order statistics; all zero when there are no values.
inline Spread spread_of(std::vector<double> values) {
  Spread s;
  s.count = values.size();
  if (values.empty()) return s;
  std::sort(values.begin(), values.end());
  const auto at = [&values](double fraction) {
    const double position = fraction * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(position);
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (position - static_cast<double>(below));
  };
  s.median = at(0.5);
  s.low_quartile = at(0.25);
  s.high_quartile = at(0.75);
  s.min = values.front();
  s.max = values.back();
  return s;
}

// "12.345 (middle half 12.000-12.800, range 11.500-14.000, n 21)", with `unit` after each number.
inline std::string describe(const Spread& s, const char* unit = "") {
  char text[200];
  std::snprintf(text, sizeof text, "%.3f%s (middle half %.3f-%.3f, range %.3f-%.3f, n %zu)", s.median, unit,
                s.low_quartile, s.high_quartile, s.min, s.max, s.count);
  return text;
}

// The measures that were taken: a negative or zero measure stands for a failed run, kept in the
// series so that the rounds still pair up (see paired_ratios).
inline std::vector<double> measured(const std::vector<double>& values) {
  std::vector<double> out;
  for (const double v : values) {
    if (v > 0) out.push_back(v);
  }
  return out;
}

// The ratios of paired measures, a[i] / b[i], for the pairs where both sides were measured (a
// negative or zero measure stands for a failed run).
inline std::vector<double> paired_ratios(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    if (a[i] > 0 && b[i] > 0) ratios.push_back(a[i] / b[i]);
  }
  return ratios;
}

// The run order of round `round` over `count` programs: forwards in even rounds, backwards in odd
// ones, so that no program always runs first (after the machine has rested) or last.
inline std::vector<std::size_t> alternating_order(std::size_t round, std::size_t count) {
  std::vector<std::size_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = round % 2 == 0 ? i : count - 1 - i;
  return order;
}

}  // namespace bench
