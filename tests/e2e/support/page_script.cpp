/*
 * Helpers that drive a WebKit view by turning the default GLib main context from the test's own
 * thread. run_main_loop_until is the waiting step the other two rely on. load_and_wait connects to
 * the view's load signals, starts a load and spins until it finishes. call_page_function starts an
 * asynchronous script call and spins until its callback has stored the result.
 */
#include "page_script.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace e2e {

// g_main_context_iteration blocks until some source is ready, and the 20 ms timer keeps it waking
// so the deadline is noticed. done is checked once more after the timer is removed.
bool run_main_loop_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Wakes the loop now and then, so that the deadline is seen while nothing else happens.
  const guint wake = g_timeout_add(
      20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  while (!done() && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(nullptr, TRUE);
  g_source_remove(wake);
  return done();
}

bool load_and_wait(WebKitWebView* view, const std::function<void()>& start) {
  // Progress lives on the stack. Both handlers are disconnected before return, so no later signal
  // writes to it.
  struct Progress {
    bool finished = false;
    bool failed = false;
  } progress;
  const gulong changed = g_signal_connect(
      view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
        if (event == WEBKIT_LOAD_FINISHED) static_cast<Progress*>(data)->finished = true;
      }),
      &progress);
  const gulong failed = g_signal_connect(
      view, "load-failed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer data) {
        static_cast<Progress*>(data)->failed = true;
        return FALSE;
      }),
      &progress);
  start();
  // Only a finished load ends the wait. The failed flag is read afterwards, so a load that fails
  // but still finishes in time gives false.
  const bool loaded = run_main_loop_until([&] { return progress.finished; });
  g_signal_handler_disconnect(view, changed);
  g_signal_handler_disconnect(view, failed);
  return loaded && !progress.failed;
}

nlohmann::json call_page_function(WebKitWebView* view, const std::string& body) {
  struct Outcome {
    bool done = false;
    std::string value;
    std::string error;
  };
  // Shared with the callback, which may still come after a deadline has passed.
  auto outcome = std::make_shared<Outcome>();
  // The body runs inside an async arrow function, and its awaited result goes through
  // JSON.stringify. For example, "return 1 + 1;" comes back as the text "2" and parses to the
  // number 2.
  const std::string wrapped = "return JSON.stringify(await (async () => {" + body + "})());";
  webkit_web_view_call_async_javascript_function(
      view, wrapped.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        // The heap copy of the shared pointer, passed as user data, is freed here in the callback.
        // Outcome therefore stays alive even after the caller stopped waiting.
        const std::unique_ptr<std::shared_ptr<Outcome>> held(static_cast<std::shared_ptr<Outcome>*>(data));
        Outcome& out = **held;
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (value != nullptr) {
          char* text = jsc_value_to_string(value);
          out.value = text;
          g_free(text);
          g_object_unref(value);
        } else {
          out.error = error != nullptr ? error->message : "no result";
          g_clear_error(&error);
        }
        out.done = true;
      },
      std::make_unique<std::shared_ptr<Outcome>>(outcome).release());
  if (!run_main_loop_until([&] { return outcome->done; })) ADD_FAILURE() << "script did not finish: " << body;
  if (!outcome->error.empty()) ADD_FAILURE() << "script failed: " << outcome->error;
  // JSON.stringify of undefined yields undefined, which arrives here as the text "undefined". That
  // case, a failed call and a timeout all give null.
  if (outcome->value.empty() || outcome->value == "undefined") return nullptr;
  return nlohmann::json::parse(outcome->value);
}

}  // namespace e2e
