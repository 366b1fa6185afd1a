// A page fetching the three embedded files through the "vireo" scheme (lookup, Brotli decode on a
// worker thread, answer on the main thread), beside a bare WebKit scheme that answers the same
// decoded bytes from memory on the main thread. Reports both and their ratio. Needs a display.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "embedded_assets.hpp"
#include "webkit_app_scheme.hpp"

namespace {

constexpr int kRounds = 50;  // page fetches of all three files per measurement

bool run_until(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  const guint wake = g_timeout_add(
      20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  while (!done() && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(nullptr, TRUE);
  g_source_remove(wake);
  return done();
}

// The decoded files, answered as they are.
struct BareFiles {
  std::map<std::string, std::pair<std::vector<std::uint8_t>, std::string>, std::less<>> files;
};

void answer_bare(WebKitURISchemeRequest* request, gpointer data) {
  const auto* bare = static_cast<const BareFiles*>(data);
  const auto it = bare->files.find(std::string_view(webkit_uri_scheme_request_get_path(request)));
  if (it == bare->files.end()) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such file");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const auto& [bytes, type] = it->second;
  GInputStream* stream =
      g_memory_input_stream_new_from_data(bytes.data(), static_cast<gssize>(bytes.size()), nullptr);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(bytes.size()));
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "vireo://localhost");
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

class Page {
 public:
  Page() {
    const vireo::EmbeddedAssetSource source(velmora::embedded_asset_map());
    for (const auto& [path, stored] : source.iterate()) {
      const std::string type = path.ends_with(".js")    ? "text/javascript"
                               : path.ends_with(".css") ? "text/css"
                                                        : "text/html";
      bare_.files[std::string(path)] = {source.get(path).value(), type};
      paths_ += (paths_.empty() ? "'" : ",'") + std::string(path) + "'";
    }
    context_ = webkit_web_context_new();
    vireo::register_app_scheme(context_,
                               std::make_shared<vireo::EmbeddedAssetSource>(velmora::embedded_asset_map()));
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
    webkit_security_manager_register_uri_scheme_as_secure(security, "bare");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bare");
    webkit_web_context_register_uri_scheme(context_, "bare", answer_bare, &bare_, nullptr);
    view_ = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context_));
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    gtk_widget_show_all(window_);
    webkit_web_view_load_uri(view_, "vireo://localhost/");
    ready_ =
        call(
            "if (document.readyState !== 'complete') await new Promise((r) => addEventListener('load', r));"
            "return 1;") == 1;
  }
  ~Page() {
    gtk_widget_destroy(window_);
    g_object_unref(context_);
  }
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;

  bool ready() const { return ready_; }

  // Milliseconds for kRounds page fetches of all files from `origin`, as measured in the page.
  double fetch_all(const std::string& origin) {
    return call("const paths = [" + paths_ +
                "]; const start = performance.now();"
                "for (let i = 0; i < " +
                std::to_string(kRounds) +
                "; ++i) {"
                "  await Promise.all(paths.map((p) => fetch('" +
                origin +
                "' + p).then((r) => r.arrayBuffer())));"
                "}"
                "return performance.now() - start;");
  }

 private:
  double call(const std::string& body) {
    struct Outcome {
      bool done = false;
      double value = -1;
    } outcome;
    webkit_web_view_call_async_javascript_function(
        view_, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* out = static_cast<Outcome*>(data);
          if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                                      result, nullptr)) {
            out->value = jsc_value_to_double(value);
            g_object_unref(value);
          }
          out->done = true;
        },
        &outcome);
    run_until([&] { return outcome.done; });
    return outcome.value;
  }

  BareFiles bare_;
  std::string paths_;
  WebKitWebContext* context_ = nullptr;
  WebKitWebView* view_ = nullptr;
  GtkWidget* window_ = nullptr;
  bool ready_ = false;
};

void BM_PageFetchesAllFiles(benchmark::State& state) {
  static Page page;
  if (!page.ready()) {
    state.SkipWithError("the page did not load");
    return;
  }
  double vireo_total = 0;
  double bare_total = 0;
  for (auto _ : state) {
    const double vireo = page.fetch_all("vireo://localhost");
    const double bare = page.fetch_all("bare://localhost");
    vireo_total += vireo;
    bare_total += bare;
    state.SetIterationTime(vireo / 1000.0 / kRounds);
  }
  state.counters["vireo_ms_per_page"] =
      benchmark::Counter(vireo_total / kRounds, benchmark::Counter::kAvgIterations);
  state.counters["bare_ms_per_page"] =
      benchmark::Counter(bare_total / kRounds, benchmark::Counter::kAvgIterations);
  state.counters["ratio"] = bare_total > 0 ? vireo_total / bare_total : 0;
}
BENCHMARK(BM_PageFetchesAllFiles)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "app_scheme_bench: no display (run under xvfb-run)\n");
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
