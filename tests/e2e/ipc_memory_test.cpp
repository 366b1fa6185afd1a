// A remote page that posts big bodies without the invoke key: the calls are dropped, and the
// program must neither keep their bodies nor stop working. WebKit holds a request's whole body in
// the program's own process until the request is finished.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "child_process.hpp"
#include "loopback_server.hpp"

using namespace std::chrono_literals;

namespace {

// 20 keyless posts of 50 MB at once; then a call through the bridge, which a remote page is refused;
// then, once every post has failed, a navigation to a second page that calls again.
constexpr char kFloodPage[] = R"html(<!doctype html><script>
  const call = () => window.__VIREO_INTERNALS__.invoke('greet', {name: 'x'}).then(String, String);
  (async () => {
    await call();
    await fetch('/ready');
    const body = new Uint8Array(50 << 20).fill(65);
    const posts = Array.from({length: 20}, () =>
      fetch('ipc://localhost/greet', {method: 'POST', mode: 'no-cors', body}).then(() => 'answered', String));
    await fetch('/posted?after=' + encodeURIComponent(await call()));
    const outcomes = [...new Set(await Promise.all(posts))];
    await fetch('/settled?outcomes=' + encodeURIComponent(JSON.stringify(outcomes)));
    location.href = '/second';
  })();
</script>)html";

constexpr char kSecondPage[] = R"html(<!doctype html><script>
  window.__VIREO_INTERNALS__.invoke('greet', {name: 'x'}).then(String, String)
    .then((answer) => fetch('/second-loaded?answer=' + encodeURIComponent(answer)));
</script>)html";

// A field of /proc/<pid>/status in kB ("VmRSS", "VmHWM"); 0 when it cannot be read.
long status_kb(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  }
  return 0;
}

TEST(DroppedCalls, BigKeylessBodiesAreLetGoAndTheProgramKeepsWorking) {
  e2e::LoopbackServer site;
  site.serve("/", {200, "text/html", {}, kFloodPage});
  site.serve("/second", {200, "text/html", {}, kSecondPage});
  e2e::TempDir home;
  e2e::ChildOptions options;
  options.set_env = e2e::xdg_home_under(home);
  e2e::ChildProcess app(VIREO_TEST_HOST, {site.origin() + "/"}, options);

  ASSERT_TRUE(site.wait_for("/ready", 60s)) << app.standard_error();
  const long idle_kb = status_kb(app.pid(), "VmRSS");
  ASSERT_GT(idle_kb, 0);
  auto posted = site.wait_for("/posted", 60s);
  ASSERT_TRUE(posted) << app.standard_error();
  EXPECT_EQ(posted->param("after"), "Command greet not allowed by ACL");

  // Held, the 20 bodies would keep 1,000 MB here. Let go, the process returns to its idle size once
  // WebKit's allocator has given the memory back (about a second after the last post, measured).
  constexpr long kHeldBoundKb = 64 * 1024;
  long rss_kb = status_kb(app.pid(), "VmRSS");
  for (const auto deadline = std::chrono::steady_clock::now() + 30s;
       rss_kb - idle_kb > kHeldBoundKb && std::chrono::steady_clock::now() < deadline;
       rss_kb = status_kb(app.pid(), "VmRSS")) {
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_LE(rss_kb - idle_kb, kHeldBoundKb) << "VmRSS " << rss_kb << " kB, idle " << idle_kb << " kB";
  // While the posts arrive, WebKit copies each body into this process before the scheme handler
  // sees it; only a few are there at once (measured: 100 to 250 MB above idle).
  constexpr long kPeakBoundKb = 640 * 1024;
  const long peak_kb = status_kb(app.pid(), "VmHWM");
  EXPECT_LE(peak_kb - idle_kb, kPeakBoundKb) << "VmHWM " << peak_kb << " kB, idle " << idle_kb << " kB";

  auto settled = site.wait_for("/settled", 30s);
  ASSERT_TRUE(settled) << "the dropped posts never settled";
  EXPECT_EQ(settled->param("outcomes"), R"(["TypeError: Load failed"])");
  auto second = site.wait_for("/second-loaded", 30s);
  ASSERT_TRUE(second) << app.standard_error();
  EXPECT_EQ(second->param("answer"), "Command greet not allowed by ACL");
  EXPECT_TRUE(app.running());
}

}  // namespace
