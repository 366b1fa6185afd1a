// The baseline of the command round-trip benchmark: a bare WebKitGTK window, no Vireo, its context
// set up as Vireo's is (persistent data and cookies, web processes in the sandbox), on a page of a custom
// scheme "bare" registered as Vireo registers its own "vireo". The page makes sequential fetch POSTs (a small
// JSON body, its content type and three more headers, as a command call carries) answered at once with a JSON
// string: to a second scheme "bareipc", registered as Vireo registers "ipc" (the same cross-origin
// road that command calls take), and to its own origin; and sequential calls through a script
// message handler with reply, the floor of what WebKit offers for a page-to-native call. The three
// series run interleaved in blocks, as the Vireo page runs its own. It reports the means to the
// loopback address given; the program prints the gaps between arrivals of each series when the page
// says it is done.
//
//   bare_webkit_ipc <report origin> <calls> <warm-up calls> <round>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "arrival_log.hpp"
#include "bare_context.hpp"
#include "interleaved_series.hpp"

namespace {

constexpr std::string_view kPageHead = R"html(<!doctype html>
<html lang="en"><head><meta charset="UTF-8"><title>bare round trip</title></head><body><script>)html";

constexpr std::string_view kPageBody = R"html(</script><script>
(async () => {
  const params = new URLSearchParams(location.search);
  const report = (result) => fetch(params.get('report') + '/report?result=' +
      encodeURIComponent(JSON.stringify(result)), { mode: 'no-cors' });
  const headers = {
    'Content-Type': 'application/json',
    'Bench-Key': 'Xo7#b2=kQ9v!Lr4@zT1w',
    'Bench-Callback': '3735928559',
    'Bench-Error': '3405691582',
  };
  const post = (url, body) => fetch(url, { method: 'POST', body, headers }).then((r) => r.json());
  const scheme = (name, base) => ({
    name,
    call: () => post(base + '/call', JSON.stringify({ name: 'Ada' })),
    mark: () => post(base + '/block', '{}'),
  });
  const handler = window.webkit.messageHandlers.bench;
  try {
    const means = await runInterleaved({
      series: [
        scheme('scheme_cross', 'bareipc://localhost'),
        scheme('scheme', 'bare://localhost'),
        {
          name: 'handler',
          call: () => handler.postMessage({ op: 'call', name: 'Ada' }),
          mark: () => handler.postMessage({ op: 'block' }),
        },
      ],
      begin: () => post('bare://localhost/start', '{}'),
      calls: Number(params.get('calls')),
      warmup: Number(params.get('warmup')),
      round: Number(params.get('round')),
    });
    await post('bare://localhost/done', '{}');
    report({
      scheme_mean_ms: means.scheme,
      scheme_cross_mean_ms: means.scheme_cross,
      handler_mean_ms: means.handler,
    });
  } catch (error) {
    report({ error: String(error) });
  }
})();
</script></body></html>
)html";

constexpr std::string_view kAnswer = R"("Hello, Ada! You've been greeted from C++!")";

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using GObjectOwner = std::unique_ptr<T, GObjectUnref>;

struct GFreeText {
  void operator()(char* text) const { g_free(text); }
};
using GText = std::unique_ptr<char, GFreeText>;

// The arrival logs, one per series, by name.
using Logs = std::map<std::string, bench::ArrivalLog, std::less<>>;

void finish(WebKitURISchemeRequest* request, guint status, const char* type, std::string_view body) {
  GBytes* bytes = g_bytes_new(body.data(), body.size());
  GObjectOwner<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  GObjectOwner<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(body.size())));
  webkit_uri_scheme_response_set_status(response.get(), status, nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", type);
  SoupMessageHeaders* asked = webkit_uri_scheme_request_get_http_headers(request);
  if (const char* origin = asked ? soup_message_headers_get_one(asked, "Origin") : nullptr)
    soup_message_headers_replace(headers, "Access-Control-Allow-Origin", origin);
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// Reads the whole body, as any handler that looks at its arguments must.
void drain_body(WebKitURISchemeRequest* request) {
  GObjectOwner<GInputStream> stream(webkit_uri_scheme_request_get_http_body(request));
  if (!stream) return;
  char buffer[4096];
  while (g_input_stream_read(stream.get(), buffer, sizeof buffer, nullptr, nullptr) > 0) {
  }
}

// What the page asks for; "/start" and "/done" concern every series, "/block" the scheme's own.
struct BenchState {
  std::string page;
  Logs logs;
};

void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  BenchState& state = *static_cast<BenchState*>(data);
  const std::string_view path = webkit_uri_scheme_request_get_path(request);
  const std::string_view uri = webkit_uri_scheme_request_get_uri(request);
  const char* series = uri.starts_with("bareipc:") ? "bare-scheme-cross" : "bare-scheme";
  if (path == "/bench.html") {
    finish(request, 200, "text/html; charset=utf-8", state.page);
  } else if (path == "/call") {
    state.logs[series].record();
    drain_body(request);
    finish(request, 200, "application/json", kAnswer);
  } else if (path == "/block") {
    state.logs[series].begin_block();
    finish(request, 200, "application/json", "true");
  } else if (path == "/start") {
    for (auto& [name, log] : state.logs) log.clear();
    finish(request, 200, "application/json", "true");
  } else if (path == "/done") {
    for (const auto& [name, log] : state.logs) std::printf("%s\n", log.summary(name.c_str()).c_str());
    std::fflush(stdout);
    finish(request, 200, "application/json", "true");
  } else {
    finish(request, 404, "text/plain", "not found");
  }
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer data) {
  bench::ArrivalLog& log = static_cast<BenchState*>(data)->logs["bare-handler"];
  GObjectOwner<JSCValue> op_value(jsc_value_object_get_property(value, "op"));
  GText op(jsc_value_to_string(op_value.get()));
  const std::string_view op_name = op ? op.get() : "";
  JSCContext* context = jsc_value_get_context(value);
  if (op_name == "call") {
    log.record();
    GObjectOwner<JSCValue> name(jsc_value_object_get_property(value, "name"));
    GText text(jsc_value_to_string(name.get()));
    const std::string greeting =
        std::string("Hello, ") + (text ? text.get() : "") + "! You've been greeted from C++!";
    GObjectOwner<JSCValue> answer(jsc_value_new_string(context, greeting.c_str()));
    webkit_script_message_reply_return_value(reply, answer.get());
    return TRUE;
  }
  if (op_name == "block") log.begin_block();
  GObjectOwner<JSCValue> answer(jsc_value_new_boolean(context, TRUE));
  webkit_script_message_reply_return_value(reply, answer.get());
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || !gtk_init_check(nullptr, nullptr)) return 2;
  BenchState state;
  state.page.append(kPageHead).append(bench::kInterleavedSeriesScript).append(kPageBody);
  // Sandboxed, as Vireo runs its web processes.
  GObjectOwner<WebKitWebContext> owned_context(bench::new_bare_context("bench.bare.ipc", true));
  WebKitWebContext* context = owned_context.get();
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "bare");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bare");
  webkit_security_manager_register_uri_scheme_as_display_isolated(security, "bare");
  webkit_web_context_register_uri_scheme(context, "bare", on_scheme_request, &state, nullptr);
  webkit_web_context_register_uri_scheme(context, "bareipc", on_scheme_request, &state, nullptr);

  GObjectOwner<WebKitUserContentManager> content(webkit_user_content_manager_new());
  webkit_user_content_manager_register_script_message_handler_with_reply(content.get(), "bench", nullptr);
  g_signal_connect(content.get(), "script-message-with-reply-received::bench", G_CALLBACK(on_message),
                   &state);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content.get(), nullptr));
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  const std::string uri = std::string("bare://localhost/bench.html?report=") + argv[1] + "&calls=" + argv[2] +
                          "&warmup=" + argv[3] + "&round=" + argv[4];
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri.c_str());
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
