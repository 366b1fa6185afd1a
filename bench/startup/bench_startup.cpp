// Start-up to the first page's load event: Velmora (built against the loopback test site) beside a
// bare WebKitGTK window on the same page, with WebKit's web-process sandbox off and on. Every program
// starts once as a warm-up, then the rounds run them in alternating order; each run gets fresh data,
// cache and configuration folders, and every side uses persistent website data and cookie storage,
// as Velmora does.
// Prints each program's median with its spread, the ratio of Velmora to the bare window with the
// same sandbox setting as Velmora's, and the ratio of the bare window with the sandbox to without.
// A report: it never fails on a time.
//
//   bench_startup [rounds]
// needs a display and a session bus of its own: dbus-run-session -- xvfb-run -a bench_startup
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "loopback_server.hpp"
#include "process_tree.hpp"
#include "spread.hpp"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr char kPage[] = R"html(<!doctype html><title>bench</title><body>
<script>addEventListener('load', () => fetch('/loaded'));</script></body>)html";

struct Program {
  const char* name;
  std::string path;
  std::vector<std::string> args;
  std::vector<double> times;  // milliseconds per counted round; -1 for a run that never loaded
  int sandboxed_runs = 0;     // runs whose web process was seen under bwrap
};

// Whether one of the program's web processes runs under bubblewrap, WebKit's sandbox.
bool web_process_under_bwrap(pid_t program) {
  const auto web = e2e::web_processes_of(program);
  return std::any_of(web.begin(), web.end(),
                     [program](pid_t pid) { return e2e::started_by_bwrap(pid, program); });
}

// Milliseconds from exec to the page's report of its load event; -1 when it never came.
double time_to_load(e2e::LoopbackServer& site, Program& program, std::size_t& reports) {
  e2e::TempDir home;
  e2e::ChildOptions options;
  options.set_env = e2e::xdg_home_under(home);
  const auto start = Clock::now();
  e2e::ChildProcess child(program.path, program.args, options);
  const auto loaded = site.wait_for("/loaded", 60s, reports);
  if (!loaded) {
    std::fprintf(stderr, "%s: no page load in 60 s; its standard error:\n%s\n", program.name,
                 child.standard_error().c_str());
    return -1;
  }
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  ++reports;
  if (web_process_under_bwrap(child.pid())) ++program.sandboxed_runs;
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
  e2e::LoopbackServer site(VELMORA_TEST_SITE_PORT);
  site.serve("/", {200, "text/html", {}, kPage});
  const std::string page = site.origin() + "/";
  std::vector<Program> programs = {
      {"velmora", VELMORA_SITE_TEST, {}, {}, 0},
      {"bare WebKitGTK", BARE_WEBKIT_WINDOW, {page}, {}, 0},
      {"bare WebKitGTK, sandbox on", BARE_WEBKIT_WINDOW, {"--sandbox", page}, {}, 0},
  };
  Program& vireo = programs[0];
  Program& bare = programs[1];
  Program& bare_sandboxed = programs[2];

  std::size_t reports = 0;
  for (auto& program : programs) time_to_load(site, program, reports);  // warm-up, not counted
  for (auto& program : programs) program.sandboxed_runs = 0;
  for (int round = 0; round < rounds; ++round) {
    for (const std::size_t i : bench::alternating_order(static_cast<std::size_t>(round), programs.size())) {
      programs[i].times.push_back(time_to_load(site, programs[i], reports));
    }
  }

  std::printf("start-up to page load, %d rounds after a warm-up round, programs in alternating order\n",
              rounds);
  for (const auto& program : programs) {
    std::printf("  %-28s %s   web process under bwrap in %d of %d runs\n", program.name,
                bench::describe(bench::spread_of(bench::measured(program.times)), " ms").c_str(),
                program.sandboxed_runs, rounds);
  }
  // Like with like: the bare window with the sandbox as Velmora runs it.
  const bool vireo_sandboxed = 2 * vireo.sandboxed_runs > rounds;
  const Program& floor = vireo_sandboxed ? bare_sandboxed : bare;
  std::printf("ratio velmora / %s (paired by round): %s (goal <= 1.10)\n", floor.name,
              bench::describe(bench::spread_of(bench::paired_ratios(vireo.times, floor.times))).c_str());
  std::printf(
      "ratio bare WebKitGTK sandbox on / off (paired by round): %s (goal <= 1.05)\n",
      bench::describe(bench::spread_of(bench::paired_ratios(bare_sandboxed.times, bare.times))).c_str());
  if (bare_sandboxed.sandboxed_runs == 0) {
    std::printf("note: the sandboxed bare window never ran its web process under bwrap\n");
  }
  return 0;
}
