// A page fetching the embedded files from its own origin through the "vireo" scheme (lookup, Brotli
// decode on a worker thread, answer on the main thread), beside a page of a bare WebKit scheme that
// answers the same decoded bytes from memory on the main thread: the floor of a custom scheme in
// WebKitGTK. Both pages load the same files, live in the same web context and fetch same-origin,
// and both schemes are registered alike (secure, CORS-enabled, display-isolated). After a warm-up
// measure of each, the rounds measure them in alternating order; prints each side's median with its
// spread and the ratio of Vireo to the bare scheme, paired by round. A report: it never fails on a
// time. Needs a display.
//
//   app_scheme_bench [rounds]
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "embedded_assets.hpp"
#include "spread.hpp"
#include "webkit_app_scheme.hpp"

namespace {

constexpr int kFetchesPerMeasure = 50;  // page fetches of all files per measure

bool run_until(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  const guint wake = g_timeout_add(
      20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  while (!done() && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(nullptr, TRUE);
  g_source_remove(wake);
  return done();
}

// The decoded files with their content types, answered as they are.
struct BareFiles {
  std::map<std::string, std::pair<std::vector<std::uint8_t>, std::string>, std::less<>> files;
};

void answer_bare(WebKitURISchemeRequest* request, gpointer data) {
  const auto* bare = static_cast<const BareFiles*>(data);
  std::string_view path = webkit_uri_scheme_request_get_path(request);
  if (path == "/" || path.empty()) path = "/index.html";
  const auto it = bare->files.find(path);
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
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "bare://localhost");
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

// One web view on the root page of `origin`, which fetches its own files.
class Page {
 public:
  Page(WebKitWebContext* context, std::string origin, std::string paths)
      : origin_(std::move(origin)), paths_(std::move(paths)) {
    view_ = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    gtk_widget_show_all(window_);
    webkit_web_view_load_uri(view_, (origin_ + "/").c_str());
    ready_ =
        call(
            "if (document.readyState !== 'complete') await new Promise((r) => addEventListener('load', r));"
            "return 1;") == 1;
  }
  ~Page() { gtk_widget_destroy(window_); }
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;

  bool ready() const { return ready_; }
  const std::string& origin() const { return origin_; }

  // Milliseconds per page fetch of all files, as measured in the page; negative on failure.
  double fetch_all() {
    const double total = call(
        "const paths = [" + paths_ + "]; const start = performance.now();" + "for (let i = 0; i < " +
        std::to_string(kFetchesPerMeasure) + "; ++i) {" + "  await Promise.all(paths.map((p) => fetch('" +
        origin_ + "' + p).then((r) => { if (!r.ok) throw new Error(p); return r.arrayBuffer(); })));" + "}" +
        "return performance.now() - start;");
    return total < 0 ? -1 : total / kFetchesPerMeasure;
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

  std::string origin_;
  std::string paths_;
  WebKitWebView* view_ = nullptr;
  GtkWidget* window_ = nullptr;
  bool ready_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 31;
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "app_scheme_bench: no display (run under xvfb-run)\n");
    return 1;
  }
  BareFiles bare;
  std::string paths;
  const vireo::EmbeddedAssetSource source(velmora::embedded_asset_map());
  for (const auto& [path, stored] : source.iterate()) {
    const std::string type = path.ends_with(".js")    ? "text/javascript"
                             : path.ends_with(".css") ? "text/css"
                                                      : "text/html";
    bare.files[std::string(path)] = {source.get(path).value(), type};
    paths += (paths.empty() ? "'" : ",'") + std::string(path) + "'";
  }

  WebKitWebContext* context = webkit_web_context_new();
  vireo::register_app_scheme(context,
                             std::make_shared<vireo::EmbeddedAssetSource>(velmora::embedded_asset_map()));
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "bare");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bare");
  webkit_security_manager_register_uri_scheme_as_display_isolated(security, "bare");
  webkit_web_context_register_uri_scheme(context, "bare", answer_bare, &bare, nullptr);
  {
    Page vireo(context, "vireo://localhost", paths);
    Page floor(context, "bare://localhost", paths);
    if (!vireo.ready() || !floor.ready()) {
      std::printf("asset fetches: a page did not load\n");
    } else {
      Page* pages[] = {&vireo, &floor};
      for (Page* page : pages) page->fetch_all();  // warm-up, not counted
      std::vector<double> times[2];
      for (int round = 0; round < rounds; ++round) {
        for (const std::size_t i : bench::alternating_order(static_cast<std::size_t>(round), 2)) {
          times[i].push_back(pages[i]->fetch_all());
        }
      }
      std::printf(
          "a page fetching its %zu files from its own origin, %d times per measure; %d rounds after a\n",
          bare.files.size(), kFetchesPerMeasure, rounds);
      std::printf("warm-up measure, sides in alternating order (median with its spread)\n");
      std::printf("  %-34s %s\n", "vireo scheme (decode per fetch)",
                  bench::describe(bench::spread_of(times[0]), " ms per page").c_str());
      std::printf("  %-34s %s\n", "bare scheme from memory (floor)",
                  bench::describe(bench::spread_of(times[1]), " ms per page").c_str());
      std::printf("ratio vireo / bare scheme (paired by round): %s\n",
                  bench::describe(bench::spread_of(bench::paired_ratios(times[0], times[1]))).c_str());
    }
  }
  g_object_unref(context);
  return 0;
}
