// The Vireo side of the command round-trip benchmark: the application's real manifest and router,
// one window "main" on a bench page of the application's own origin. The page makes sequential
// `greet` calls through the bridge and reports their mean to the loopback address given; the host
// notes when each call reaches the router and prints the gaps between arrivals when the page calls
// `bench_done`. The page also makes the same calls as bare fetches, without the bridge script.
//
//   vireo_ipc_host <report origin> <calls> <warm-up calls>
#include <cctype>
#include <cstdio>
#include <memory>
#include <string>

#include "arrival_log.hpp"
#include "embedded_assets.hpp"
#include "route_command.hpp"
#include "velmora/build_manifest.hpp"
#include "vireo/app.hpp"
#include "vireo/fatal.hpp"

namespace {

constexpr char kPagePath[] = "/bench.html";

// Two series of sequential calls of `greet`: through the bridge's invoke(), then as bare fetches
// carrying the same headers (the key comes in the address), which tells the bridge script's share of
// the round trip from the native road's.
constexpr std::string_view kPage = R"html(<!doctype html>
<html lang="en"><head><meta charset="UTF-8"><title>command round trip</title></head><body><script>
(async () => {
  const params = new URLSearchParams(location.search);
  const report = (result) => fetch(params.get('report') + '/report?result=' +
      encodeURIComponent(JSON.stringify(result)), { mode: 'no-cors' });
  try {
    const calls = Number(params.get('calls'));
    const warmup = Number(params.get('warmup'));
    const invoke = window.__VIREO_INTERNALS__.invoke;
    const headers = {
      'Content-Type': 'application/json',
      'Vireo-Invoke-Key': params.get('key'),
      'Vireo-Callback': '3735928559',
      'Vireo-Error': '3405691582',
    };
    const fetchGreet = () => fetch('ipc://localhost/greet',
        { method: 'POST', body: JSON.stringify({ name: 'Ada' }), headers }).then((r) => r.json());
    const series = async (name, call) => {
      for (let i = 0; i < warmup; ++i) await call();
      await invoke('bench_start');
      const start = performance.now();
      for (let i = 0; i < calls; ++i) await call();
      const total = performance.now() - start;
      await invoke('bench_done', { series: name });
      return total / calls;
    };
    const greet_mean_ms = await series('vireo-greet', () => invoke('greet', { name: 'Ada' }));
    const fetch_mean_ms = await series('vireo-fetch', fetchGreet);
    report({ greet_mean_ms, fetch_mean_ms });
  } catch (error) {
    report({ error: String(error) });
  }
})();
</script></body></html>
)html";

// Serves the bench page and nothing else.
class BenchPageSource final : public vireo::AssetSource {
 public:
  void prepare(vireo::AppHandle&) override {}
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override {
    if (key != kPagePath) return std::nullopt;
    return std::vector<std::uint8_t>(kPage.begin(), kPage.end());
  }
  std::vector<std::pair<std::string_view, vireo::StoredBytes>> iterate() const override { return {}; }
  std::vector<vireo::ScriptHash> script_hashes(std::string_view) const override { return {}; }
};

// The application's router with a stopwatch in front: notes each `greet` as it arrives, then hands
// it on unchanged. "bench_start" forgets what came before; "bench_done" {series} prints the gaps.
class TimingRouter final : public vireo::CommandRouter {
 public:
  bool route(vireo::CommandCall call) override {
    const std::string& command = call.message.command;
    if (command == "bench_start") {
      arrivals_.clear();
      vireo::respond_with_json(std::move(call.replier), true);
      return true;
    }
    if (command == "bench_done") {
      std::string series = "vireo-greet";
      if (const auto* body = std::get_if<nlohmann::json>(&call.message.body); body && body->is_object()) {
        if (auto name = body->find("series"); name != body->end() && name->is_string()) series = *name;
      }
      std::printf("%s\n", arrivals_.summary(series.c_str()).c_str());
      std::fflush(stdout);
      vireo::respond_with_json(std::move(call.replier), true);
      return true;
    }
    if (command == "greet") arrivals_.record();
    return inner_.route(std::move(call));
  }

 private:
  velmora::RouteCommand inner_;
  bench::ArrivalLog arrivals_;
};

// `text` with every byte but ASCII letters and digits percent-encoded, for a query value.
std::string query_value(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte)) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s <report origin> <calls> <warm-up calls>\n", argv[0]);
    return 2;
  }
  vireo::ApplicationManifest manifest = velmora::build_application_manifest(velmora::embedded_asset_map());
  manifest.assets = std::make_shared<BenchPageSource>();
  vireo::WindowSettings window;
  vireo::Builder builder;
  builder.command_router(std::make_unique<TimingRouter>());
  window.url = {vireo::WindowUrl::Kind::App, std::string(kPagePath).substr(1) + "?report=" + argv[1] +
                                                 "&calls=" + argv[2] + "&warmup=" + argv[3] +
                                                 "&key=" + query_value(builder.invoke_key())};
  window.title = "Vireo IPC Bench";
  manifest.configuration.identifier = "dev.vireo.benchipc";
  manifest.configuration.windows = {window};

  auto app = vireo::build(std::move(builder), std::move(manifest));
  if (!app) vireo::fatal_stop("error while running vireo application: " + app.error().debug);
  return app->run();
}
