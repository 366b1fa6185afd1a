// The command round trip: sequential `greet` calls through Vireo's bridge and ipc scheme, beside a
// bare WebKitGTK program making the same number of sequential custom-scheme fetches answered at once
// (the same cross-origin road from a custom-scheme page to a second scheme, and, for reference, to
// its own origin) and calls through a script message handler with reply, the floor of the stack.
// Each program runs once as a warm-up, then the rounds run them in alternating order. The Vireo page
// also sends the same calls as bare fetches to ipc://, past the bridge script, so that the script's
// own cost shows apart from the native road's: "bridge / raw fetch" compares the two within one run.
// On each page every series is warmed up first, then the series run interleaved in blocks (see
// interleaved_series.hpp). Prints each series' median over the rounds with its spread, and ratios
// paired by round. A report: it never fails on a time.
//
// Means come from the page (total / count: its clock steps in whole milliseconds); p50 and p95 from
// the gaps between the calls' arrivals in native code, on a microsecond clock.
//
//   bench_ipc [rounds] [calls] [warm-up calls]
// needs a display and a session bus of its own: dbus-run-session -- xvfb-run -a bench_ipc
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "loopback_server.hpp"
#include "spread.hpp"

using namespace std::chrono_literals;

namespace {

struct Gaps {
  double p50_ms = 0;
  double p95_ms = 0;
};

struct RunResult {
  nlohmann::json page;                  // the page's report: means in milliseconds
  std::map<std::string, Gaps> natives;  // series name -> arrival gaps
};

// Lines "<series> gaps=<n> p50_us=<x> p95_us=<y>" from the program's standard output.
std::map<std::string, Gaps> read_gap_lines(const std::string& output) {
  std::map<std::string, Gaps> series;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    char name[64];
    std::size_t count = 0;
    long long p50 = 0, p95 = 0;
    if (std::sscanf(line.c_str(), "%63s gaps=%zu p50_us=%lld p95_us=%lld", name, &count, &p50, &p95) == 4)
      series[name] = {static_cast<double>(p50) / 1000.0, static_cast<double>(p95) / 1000.0};
  }
  return series;
}

std::optional<RunResult> run_program(e2e::LoopbackServer& site, const char* program, int calls, int warmup,
                                     int round, std::size_t& reports) {
  e2e::TempDir home;
  e2e::ChildOptions options;
  options.set_env = e2e::xdg_home_under(home);
  e2e::ChildProcess child(
      program, {site.origin(), std::to_string(calls), std::to_string(warmup), std::to_string(round)},
      options);
  auto report = site.wait_for("/report", 300s, reports);
  if (!report) {
    std::fprintf(stderr, "%s sent no report; its standard error:\n%s\n", program,
                 child.standard_error().c_str());
    return std::nullopt;
  }
  ++reports;
  RunResult result;
  result.page = nlohmann::json::parse(report->param("result").value_or("null"), nullptr, false);
  result.natives = read_gap_lines(child.standard_output());
  child.signal(SIGTERM);
  child.wait(10s);
  if (result.page.contains("error")) {
    std::fprintf(stderr, "%s: the page failed: %s\n", program, result.page["error"].dump().c_str());
    return std::nullopt;
  }
  return result;
}

// One series' figures over the rounds, -1 where a round had no result, so that rounds pair up.
struct Series {
  std::vector<double> means, p50s, p95s;

  void add(const std::optional<RunResult>& run, const char* mean_key, const char* gaps_name) {
    means.push_back(run && run->page.contains(mean_key) ? run->page[mean_key].get<double>() : -1);
    const auto it = run ? run->natives.find(gaps_name) : std::map<std::string, Gaps>::const_iterator{};
    const bool gaps = run && it != run->natives.end();
    p50s.push_back(gaps ? it->second.p50_ms : -1);
    p95s.push_back(gaps ? it->second.p95_ms : -1);
  }
  void print(const char* label) const {
    std::printf("  %-32s mean %s\n  %-32s p50  %s\n  %-32s p95  %s\n", label,
                bench::describe(bench::spread_of(bench::measured(means)), " ms").c_str(), "",
                bench::describe(bench::spread_of(bench::measured(p50s)), " ms").c_str(), "",
                bench::describe(bench::spread_of(bench::measured(p95s)), " ms").c_str());
  }
};

void print_ratio(const char* label, const Series& a, const Series& b) {
  std::printf("  %-36s mean %s\n  %-36s p50  %s\n  %-36s p95  %s\n", label,
              bench::describe(bench::spread_of(bench::paired_ratios(a.means, b.means))).c_str(), "",
              bench::describe(bench::spread_of(bench::paired_ratios(a.p50s, b.p50s))).c_str(), "",
              bench::describe(bench::spread_of(bench::paired_ratios(a.p95s, b.p95s))).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  const int calls = argc > 2 ? std::max(2, std::atoi(argv[2])) : 2000;
  const int warmup = argc > 3 ? std::max(0, std::atoi(argv[3])) : 200;
  e2e::LoopbackServer site;
  site.serve("/report", {200, "text/plain", {}, "ok"});
  std::size_t reports = 0;
  const char* programs[] = {BARE_WEBKIT_IPC, VIREO_IPC_HOST};
  for (const char* program : programs) run_program(site, program, calls, warmup, 0, reports);  // warm-up
  Series vireo, vireo_fetch, scheme, scheme_same, handler;
  for (int round = 0; round < rounds; ++round) {
    for (const std::size_t i : bench::alternating_order(static_cast<std::size_t>(round), 2)) {
      const auto run = run_program(site, programs[i], calls, warmup, round, reports);
      if (i == 0) {
        scheme.add(run, "scheme_cross_mean_ms", "bare-scheme-cross");
        scheme_same.add(run, "scheme_mean_ms", "bare-scheme");
        handler.add(run, "handler_mean_ms", "bare-handler");
      } else {
        vireo.add(run, "greet_mean_ms", "vireo-greet");
        vireo_fetch.add(run, "fetch_mean_ms", "vireo-fetch");
      }
    }
  }
  if (bench::measured(vireo.means).empty() || bench::measured(scheme.means).empty()) {
    std::printf("command round trip: no complete run\n");
    return 0;
  }
  std::printf(
      "command round trip, %d sequential calls of each series after %d warm-up calls of each, the series\n"
      "of a page interleaved in blocks; %d rounds after a warm-up run, programs in alternating order\n",
      calls, warmup, rounds);
  std::printf("(mean: total / count in the page; p50, p95: gaps between arrivals in native code; each\n");
  std::printf("figure the median over the rounds with its spread)\n");
  vireo.print("vireo greet");
  vireo_fetch.print("vireo greet, bare fetch");
  scheme.print("bare scheme, cross-origin");
  scheme_same.print("bare scheme, same origin (ref.)");
  handler.print("bare message handler (floor)");
  std::printf("ratios, paired by round:\n");
  print_ratio("bridge / raw fetch (goal <= 1.05)", vireo, vireo_fetch);
  print_ratio("vireo / bare scheme (goal <= 1.20)", vireo, scheme);
  print_ratio("vireo / bare message handler", vireo, handler);
  print_ratio("bare scheme / bare message handler", scheme, handler);
  return 0;
}
