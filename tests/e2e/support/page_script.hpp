// Driving a WebKitGTK view from a test's own main loop: waiting with a deadline, loading a page, and
// running a script in the page for its result. Needs a display (run under Xvfb).
#pragma once

#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace e2e {

// Runs the default main context until `done` holds or `timeout` passes; says whether `done` holds.
bool run_main_loop_until(const std::function<bool()>& done,
                         std::chrono::milliseconds timeout = std::chrono::seconds(30));

// Calls `start`, which begins a load in `view`, and waits for the load to finish; false when it
// fails or has not finished within 30 seconds.
bool load_and_wait(WebKitWebView* view, const std::function<void()>& start);

// Runs `body` as an async function in the view's page and returns what it returns, through JSON
// (undefined gives null). A script that throws, or has not finished within 30 seconds, is a test
// failure and gives null.
nlohmann::json call_page_function(WebKitWebView* view, const std::string& body);

}  // namespace e2e
