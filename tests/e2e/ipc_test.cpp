// The command road end to end: pages of the application's own origin and of a loopback site (a
// remote origin) call native commands through the real bridge, scheme and access test.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "child_process.hpp"
#include "loopback_server.hpp"
#include "x11_windows.hpp"

using namespace std::chrono_literals;
using nlohmann::json;

namespace {

// Local: vireo://localhost. Remote: the loopback site at 127.0.0.1. VireoLocalhost: the same site
// under the name "vireo.localhost", which WebKitGTK resolves to the loopback address.
enum class Origin { Local, Remote, VireoLocalhost };

std::string read_page(const std::string& name) {
  std::ifstream in(std::string(E2E_PAGES_DIR) + "/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct ProbeRun {
  json result;
  std::string standard_error;
  std::string key;
  bool still_running = false;
};

// Starts the test host on the probe page with `probe` as its case and waits for the page's report.
ProbeRun run_probe(Origin origin, const std::string& probe) {
  e2e::LoopbackServer site;
  site.serve("/probe.html", {200, "text/html", {}, read_page("probe.html")});
  site.serve("/probe.js", {200, "text/javascript", {}, read_page("probe.js")});
  e2e::TempDir home;
  e2e::ChildOptions options;
  options.set_env = e2e::xdg_home_under(home);
  const std::string query = "probe.html?case=" + probe + "&report=" + site.origin();
  const std::string url =
      origin == Origin::Local ? "vireo://localhost/" + query : site.origin() + "/" + query;
  e2e::ChildProcess app(VIREO_TEST_HOST, {url, "--pages", E2E_PAGES_DIR, "--print-key"}, options);
  auto report = site.wait_for("/report", 60s);
  ProbeRun run;
  run.standard_error = app.standard_error();
  const std::string out = app.standard_output();
  if (auto at = out.find("invoke-key "); at != std::string::npos) run.key = out.substr(at + 11, 20);
  EXPECT_TRUE(report) << "no report from the page; stderr:\n" << run.standard_error;
  if (report) run.result = json::parse(report->param("result").value_or("null"));
  run.still_running = app.running();
  return run;
}

// The lines about IPC calls on standard error; GLib may add warnings of its own about the machine
// (inotify limits, the accessibility bus) that are none of the command road's business.
std::size_t ipc_lines(const std::string& text) {
  std::size_t count = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (text.substr(start, end - start).find("IPC") != std::string::npos) ++count;
    start = end + 1;
  }
  return count;
}

json answer(bool ok, const std::string& value) {
  return {{"ok", ok}, {"value", value}};
}

const std::string kGreeting = "! You've been greeted from C++!";

// What the bridge hands to fetch for a call with a caller's headers (see the probe "extra-headers").
const json kSentHeaders =
    json::array({json::array({"content-type", "application/json"}), json::array({"vireo-callback", "id"}),
                 json::array({"vireo-error", "id"}), json::array({"vireo-invoke-key", "key"}),
                 json::array({"x-extra", "a"})});

struct Case {
  Origin origin;
  std::string probe;
  json expected;
};

std::string case_name(const testing::TestParamInfo<Case>& info) {
  const char* prefix = info.param.origin == Origin::Local    ? "Local_"
                       : info.param.origin == Origin::Remote ? "Remote_"
                                                             : "VireoLocalhost_";
  std::string name = prefix + info.param.probe;
  for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

class CommandRoad : public testing::TestWithParam<Case> {};

TEST_P(CommandRoad, AnswersAsExpected) {
  const Case& c = GetParam();
  ProbeRun run = run_probe(c.origin, c.probe);
  EXPECT_EQ(run.result, c.expected) << run.standard_error;
  EXPECT_TRUE(run.still_running);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandRoad,
    testing::Values(
        Case{Origin::Local, "greet", answer(true, "Hello, Ada" + kGreeting)},
        Case{Origin::Local, "greet-spaces", answer(true, "Hello,   <b>x</b> \"q\" \\ " + kGreeting)},
        Case{Origin::Local, "greet-missing",
             answer(false,
                    "invalid args `name` for command `greet`: command greet missing required key name")},
        Case{Origin::Local, "greet-bytes",
             answer(false,
                    "invalid args `name` for command `greet`: command greet expected a value for key name "
                    "but the IPC call used a bytes payload")},
        Case{Origin::Local, "greet-case", answer(false, "Command Greet not found")},
        Case{Origin::Local, "opener-open-path",
             answer(false, "Command plugin:opener|open_path not allowed by ACL")},
        Case{Origin::Local, "tray", answer(false, "plugin tray not found")},
        Case{Origin::Local, "extra-headers",
             json{{"seen", json::array({kSentHeaders, kSentHeaders, kSentHeaders})},
                  {"answers",
                   json::array({answer(true, "Hello, h" + kGreeting), answer(true, "Hello, h" + kGreeting),
                                answer(true, "Hello, h" + kGreeting)})}}},
        Case{Origin::Remote, "greet", answer(false, "Command greet not allowed by ACL")},
        // "vireo.localhost" names whatever local server answers there: remote.
        Case{Origin::VireoLocalhost, "greet", answer(false, "Command greet not allowed by ACL")},
        Case{Origin::Remote, "app-version", answer(false, "Command plugin:app|version not allowed by ACL")},
        Case{Origin::Remote, "forged-origin", answer(false, "Command greet not allowed by ACL")},
        Case{Origin::Remote, "no-cors", answer(false, "Command greet not allowed by ACL")},
        Case{Origin::Remote, "channel-blob",
             json{{"answers", json::array({400, 400})},
                  {"after", answer(false, "Command greet not allowed by ACL")}}},
        // The application's own page: its Blob-like bodies leave as bytes, or are refused in the page.
        Case{Origin::Local, "bodies",
             json{{"nativeFetch", false},
                  {"blob", "\"Hello, blob" + kGreeting + "\""},
                  {"file", "\"Hello, blob" + kGreeting + "\""},
                  {"request", "\"Hello, blob" + kGreeting + "\""},
                  {"stream", "\"Hello, blob" + kGreeting + "\""},
                  {"form",
                   "rejected: TypeError: fetch cannot send this body to ipc:// as bytes (InvalidStateError: "
                   "Unable "
                   "to read form data blob); send a string or an ArrayBuffer instead"},
                  {"xhr",
                   "TypeError: XMLHttpRequest cannot send a Blob, File, FormData or stream body to ipc://; "
                   "send "
                   "its bytes (an ArrayBuffer) instead"},
                  {"after", answer(true, "Hello, alive" + kGreeting)}}},
        // A remote page keeps the browser's own fetch and XMLHttpRequest; its bodies are never read.
        Case{Origin::Remote, "bodies",
             json{{"nativeFetch", true},
                  {"blob", "\"Command greet not allowed by ACL\""},
                  {"file", "\"Command greet not allowed by ACL\""},
                  {"request", "\"Command greet not allowed by ACL\""},
                  {"stream", "rejected: NotSupportedError: ReadableStream uploading is not supported"},
                  {"form", "\"Command greet not allowed by ACL\""},
                  {"xhr", "sent"},
                  {"after", answer(false, "Command greet not allowed by ACL")}}},
        Case{Origin::Remote, "blob",
             json{{"cors", "\"Command greet not allowed by ACL\""},
                  {"after", answer(false, "Command greet not allowed by ACL")}}}),
    case_name);

TEST(CommandRoadLocal, GrantedPluginCommandPassesTheAccessTest) {
  ProbeRun run = run_probe(Origin::Local, "app-version");
  EXPECT_NE(run.result["value"], "Command plugin:app|version not allowed by ACL") << run.result;
}

// A dropped call is not answered: the page sees the plain load failure of any failed request.
const json kLoadFailed = answer(false, "Load failed");

TEST(CommandRoadLocal, WrongKeyIsDroppedWithOneLineThatHoldsNoKey) {
  ProbeRun run = run_probe(Origin::Local, "wrong-key");
  EXPECT_EQ(run.result["first"], kLoadFailed);
  EXPECT_EQ(run.result["second"], answer(true, "Hello, after" + kGreeting));
  EXPECT_EQ(ipc_lines(run.standard_error), 1u) << run.standard_error;
  EXPECT_NE(run.standard_error.find("Vireo-Invoke-Key"), std::string::npos) << run.standard_error;
  EXPECT_EQ(run.standard_error.find("wrong-key-0123456789"), std::string::npos);
  ASSERT_EQ(run.key.size(), 20u);
  EXPECT_EQ(run.standard_error.find(run.key), std::string::npos);
}

TEST(CommandRoadLocal, DroppedCallsEndAsLoadFailuresAndTheirLinesAreLimited) {
  ProbeRun run = run_probe(Origin::Local, "drop-flood");
  EXPECT_EQ(run.result["failures"], json::array({kLoadFailed.dump()}));
  EXPECT_EQ(run.result["after"], answer(true, "Hello, after" + kGreeting));
  // 16 calls, then one line saying the rest are not.
  EXPECT_EQ(ipc_lines(run.standard_error), 17u) << run.standard_error;
}

// The lines about dropped calls come from a budget per web view that refills slowly over time, not
// per page load: a page that reloads itself gets no more of them.
TEST(CommandRoadRemote, DroppedCallLinesAreBudgetedPerWebViewAcrossReloads) {
  const auto start = std::chrono::steady_clock::now();
  ProbeRun run = run_probe(Origin::Remote, "reload-flood");
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(run.result, (json{{"loads", 41}}));
  // 16 lines and one saying the rest are not reported; then at most a line and that notice again
  // for every 30 seconds that passed.
  const auto refills = static_cast<std::size_t>(elapsed / 30s);
  const std::size_t lines = ipc_lines(run.standard_error);
  EXPECT_GE(lines, 17u) << run.standard_error;
  EXPECT_LE(lines, 17u + 2 * refills) << run.standard_error;
  EXPECT_NE(run.standard_error.find("further dropped IPC calls from this web view are not reported"),
            std::string::npos)
      << run.standard_error;
}

TEST(CommandRoadLocal, ThousandCallsInFlightAreEachAnsweredOnce) {
  ProbeRun run = run_probe(Origin::Local, "many");
  EXPECT_EQ(run.result, (json{{"count", 1000}, {"wrong", 0}}));
}

}  // namespace
