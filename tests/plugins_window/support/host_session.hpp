// One run of the test host on the calls page, in an X server of its own: the page's address says
// what to call, and the page reports its answers to a loopback server.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "child_process.hpp"
#include "loopback_server.hpp"
#include "private_display.hpp"

namespace e2e {

enum class Origin { Local, Remote };

struct SessionOptions {
  Origin origin = Origin::Local;
  bool window_manager = false;
  std::map<std::string, std::string> env;
  std::vector<std::string> host_args;
  std::optional<std::pair<int, int>> pointer;  // where the pointer is when the host starts
};

class HostSession {
 public:
  // `query` is the calls page's query without "report": "calls=..." or "scenario=...".
  HostSession(const std::string& query, const SessionOptions& options = {});

  // The JSON that the page reported under `name`; null (and a test failure) when it never came.
  nlohmann::json wait_report(const std::string& name,
                             std::chrono::milliseconds timeout = std::chrono::seconds(60));
  // The host's window as the X server has it (a test failure when it never appears).
  ClientWindow window();
  PrivateDisplay& display() { return *display_; }
  ChildProcess& host() { return *host_; }

 private:
  std::unique_ptr<PrivateDisplay> display_;
  LoopbackServer site_;
  TempDir home_;
  std::unique_ptr<ChildProcess> host_;
  std::size_t next_report_ = 0;
};

// The calls page's query for a list of [command, args] calls.
std::string calls_query(const nlohmann::json& calls);

// A call the calls page makes, [command, args], and the answer it should report.
struct CallStep {
  nlohmann::json call;
  nlohmann::json expected;  // ok(value) or error(text)
};
// An answer as the calls page reports it: {"ok": true, "value": <value>} or {"ok": false, "value": <text>}.
nlohmann::json ok(nlohmann::json value);
nlohmann::json error(const std::string& text);
// The calls page's query for the steps' calls.
std::string calls_query(const std::vector<CallStep>& steps);
// Compares each answer the page reported with its step's expected answer.
void expect_each_answer(const std::vector<CallStep>& steps, const nlohmann::json& answers);

}  // namespace e2e
