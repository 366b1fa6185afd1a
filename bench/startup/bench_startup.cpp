// Measures the time from starting a program to its page's load event, for Velmora (built against
// the loopback test site) and for a bare WebKitGTK window on the same page, alternating runs; prints
// the medians and their ratio.
//
//   bench_startup [runs]      (needs a display: run it under xvfb-run)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "loopback_server.hpp"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr char kPage[] = R"html(<!doctype html><title>bench</title><body>
<script>addEventListener('load', () => fetch('/loaded'));</script></body>)html";

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Milliseconds from exec to the page's report of its load event; negative when it never came.
double time_to_load(e2e::LoopbackServer& site, const std::string& program, std::vector<std::string> args,
                    std::size_t& reports) {
  e2e::TempDir home;
  e2e::ChildOptions options;
  options.set_env = {{"XDG_DATA_HOME", home.path() + "/data"}, {"XDG_CACHE_HOME", home.path() + "/cache"}};
  const auto start = Clock::now();
  e2e::ChildProcess child(program, args, options);
  auto loaded = site.wait_for("/loaded", 60s, reports);
  if (!loaded) return -1;
  ++reports;
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
  e2e::LoopbackServer site(VELMORA_TEST_SITE_PORT);
  site.serve("/", {200, "text/html", {}, kPage});
  std::size_t reports = 0;
  std::vector<double> vireo, bare;
  for (int i = 0; i < runs; ++i) {
    bare.push_back(time_to_load(site, BARE_WEBKIT_WINDOW, {site.origin() + "/"}, reports));
    vireo.push_back(time_to_load(site, VELMORA_SITE_TEST, {}, reports));
  }
  const double v = median(vireo), b = median(bare);
  std::printf(
      "start-up to page load, median of %d runs: velmora %.1f ms, bare WebKitGTK %.1f ms, ratio %.3f (goal "
      "<= "
      "1.10)\n",
      runs, v, b, v / b);
  return 0;
}
