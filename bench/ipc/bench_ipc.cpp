// The command round trip: sequential `greet` calls through Vireo's bridge and ipc scheme, beside a
// bare WebKitGTK program making the same number of sequential custom-scheme fetches answered at once
// (and, for reference, calls through a script message handler with reply). Runs both programs a few
// times, alternating, and prints the medians and the ratio of Vireo to the bare scheme. The Vireo
// page also sends the same calls as bare fetches to ipc://, past the bridge script, so that the
// script's share and the native road's share of the round trip show apart.
//
// Means come from the page (total / count: its clock steps in whole milliseconds); p50 and p95 from
// the gaps between the calls' arrivals in native code, on a microsecond clock.
//
//   bench_ipc [runs] [calls] [warm-up calls]      (needs a display: run it under xvfb-run)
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
                                     std::size_t& reports) {
  e2e::TempDir home;
  e2e::ChildOptions options;
  options.set_env = {{"XDG_DATA_HOME", home.path() + "/data"}, {"XDG_CACHE_HOME", home.path() + "/cache"}};
  e2e::ChildProcess child(program, {site.origin(), std::to_string(calls), std::to_string(warmup)}, options);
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

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The medians of one series over the runs: its page mean and, when it has one, its native gaps.
struct Series {
  std::vector<double> means, p50s, p95s;

  void add(const RunResult& run, const char* mean_key, const char* gaps_name) {
    if (run.page.contains(mean_key)) means.push_back(run.page[mean_key].get<double>());
    if (auto it = run.natives.find(gaps_name); it != run.natives.end()) {
      p50s.push_back(it->second.p50_ms);
      p95s.push_back(it->second.p95_ms);
    }
  }
  void print(const char* label) const {
    std::printf("  %-28s mean %.3f ms   p50 %.3f ms   p95 %.3f ms\n", label, median(means), median(p50s),
                median(p95s));
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const int calls = argc > 2 ? std::max(2, std::atoi(argv[2])) : 2000;
  const int warmup = argc > 3 ? std::max(0, std::atoi(argv[3])) : 200;
  e2e::LoopbackServer site;
  site.serve("/report", {200, "text/plain", {}, "ok"});
  std::size_t reports = 0;
  Series vireo, vireo_fetch, scheme, scheme_cross, handler;
  for (int i = 0; i < runs; ++i) {
    if (auto bare = run_program(site, BARE_WEBKIT_IPC, calls, warmup, reports)) {
      scheme.add(*bare, "scheme_mean_ms", "bare-scheme");
      scheme_cross.add(*bare, "scheme_cross_mean_ms", "bare-scheme-cross");
      handler.add(*bare, "handler_mean_ms", "bare-handler");
    }
    if (auto ours = run_program(site, VIREO_IPC_HOST, calls, warmup, reports)) {
      vireo.add(*ours, "greet_mean_ms", "vireo-greet");
      vireo_fetch.add(*ours, "fetch_mean_ms", "vireo-fetch");
    }
  }
  if (vireo.means.empty() || scheme.means.empty()) {
    std::printf("command round trip: no complete run\n");
    return 0;
  }
  std::printf("command round trip, %d sequential calls after %d warm-up calls, median of %d runs\n", calls,
              warmup, runs);
  std::printf("(mean: total / count in the page; p50, p95: gaps between arrivals in native code)\n");
  vireo.print("vireo greet");
  vireo_fetch.print("vireo greet, bare fetch");
  scheme.print("bare scheme, same origin");
  scheme_cross.print("bare scheme, cross-origin");
  handler.print("bare message handler (ref.)");
  const double ratio = median(vireo.means) / median(scheme.means);
  const double ratio_p50 = median(vireo.p50s) / median(scheme.p50s);
  const double ratio_cross = median(vireo.means) / median(scheme_cross.means);
  std::printf(
      "ratio vireo / bare scheme: mean %.3f, p50 %.3f (goal <= 1.20); mean against the cross-origin "
      "scheme %.3f\n",
      ratio, ratio_p50, ratio_cross);
  return 0;
}
