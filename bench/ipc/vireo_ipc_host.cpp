// The Vireo side of the command round-trip benchmark: the application's real manifest and router,
// one window "main" on a bench page of the application's own origin. The page makes sequential
// `greet` calls through the bridge and, interleaved with them in blocks, the same calls as bare
// fetches to ipc:// past the bridge script (the same road, the same headers; the key comes in the
// address), which tells the bridge script's share of the round trip from the native road's. It
// reports the means to the loopback address given; the host notes when each call reaches the router
// and prints the gaps between arrivals of each series when the page calls `bench_done`.
//
//   vireo_ipc_host <report origin> <calls> <warm-up calls> <round>
#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "arrival_log.hpp"
#include "embedded_assets.hpp"
#include "interleaved_series.hpp"
#include "route_command.hpp"
#include "velmora/build_manifest.hpp"
#include "vireo/app.hpp"
#include "vireo/fatal.hpp"

namespace {

constexpr char kPagePath[] = "/bench.html";

constexpr std::string_view kPageHead = R"html(<!doctype html>
<html lang="en"><head><meta charset="UTF-8"><title>command round trip</title></head><body><script>)html";

// The two series: `greet` through the bridge's invoke(), and as a bare fetch.
constexpr std::string_view kPageBody = R"html(</script><script>
(async () => {
  const params = new URLSearchParams(location.search);
  const report = (result) => fetch(params.get('report') + '/report?result=' +
      encodeURIComponent(JSON.stringify(result)), { mode: 'no-cors' });
  try {
    const invoke = window.__VIREO_INTERNALS__.invoke;
    const headers = {
      'Content-Type': 'application/json',
      'Vireo-Invoke-Key': params.get('key'),
      'Vireo-Callback': '3735928559',
      'Vireo-Error': '3405691582',
    };
    const fetchGreet = () => fetch('ipc://localhost/greet',
        { method: 'POST', body: JSON.stringify({ name: 'Ada' }), headers }).then((r) => r.json());
    const mark = (name) => () => invoke('bench_block', { series: name });
    const means = await runInterleaved({
      series: [
        { name: 'vireo-greet', call: () => invoke('greet', { name: 'Ada' }), mark: mark('vireo-greet') },
        { name: 'vireo-fetch', call: fetchGreet, mark: mark('vireo-fetch') },
      ],
      begin: () => invoke('bench_start'),
      calls: Number(params.get('calls')),
      warmup: Number(params.get('warmup')),
      round: Number(params.get('round')),
    });
    await invoke('bench_done');
    report({ greet_mean_ms: means['vireo-greet'], fetch_mean_ms: means['vireo-fetch'] });
  } catch (error) {
    report({ error: String(error) });
  }
})();
</script></body></html>
)html";

// Serves the bench page and nothing else.
class BenchPageSource final : public vireo::AssetSource {
 public:
  BenchPageSource() {
    page_.insert(page_.end(), kPageHead.begin(), kPageHead.end());
    page_.insert(page_.end(), bench::kInterleavedSeriesScript.begin(), bench::kInterleavedSeriesScript.end());
    page_.insert(page_.end(), kPageBody.begin(), kPageBody.end());
  }
  void prepare(vireo::AppHandle&) override {}
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override {
    if (key != kPagePath) return std::nullopt;
    return page_;
  }
  std::vector<std::pair<std::string_view, vireo::StoredBytes>> iterate() const override { return {}; }
  std::vector<vireo::ScriptHash> script_hashes(std::string_view) const override { return {}; }

 private:
  std::vector<std::uint8_t> page_;
};

// The application's router with a stopwatch in front: notes each `greet` as it arrives, in the
// series the page named last, then hands it on unchanged. "bench_block" {series}: a block of that
// series begins; "bench_start" forgets what came before; "bench_done" prints each series' gaps.
class TimingRouter final : public vireo::CommandRouter {
 public:
  bool route(vireo::CommandCall call) override {
    const std::string& command = call.message.command;
    if (command == "bench_block") {
      series_ = "vireo-greet";
      if (const auto* body = std::get_if<nlohmann::json>(&call.message.body); body && body->is_object()) {
        if (auto name = body->find("series"); name != body->end() && name->is_string()) series_ = *name;
      }
      logs_[series_].begin_block();
      vireo::respond_with_json(std::move(call.replier), true);
      return true;
    }
    if (command == "bench_start") {
      for (auto& [name, log] : logs_) log.clear();
      vireo::respond_with_json(std::move(call.replier), true);
      return true;
    }
    if (command == "bench_done") {
      for (const auto& [name, log] : logs_) std::printf("%s\n", log.summary(name.c_str()).c_str());
      std::fflush(stdout);
      vireo::respond_with_json(std::move(call.replier), true);
      return true;
    }
    if (command == "greet") logs_[series_].record();
    return inner_.route(std::move(call));
  }

 private:
  velmora::RouteCommand inner_;
  std::map<std::string, bench::ArrivalLog> logs_;
  std::string series_ = "vireo-greet";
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
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s <report origin> <calls> <warm-up calls> <round>\n", argv[0]);
    return 2;
  }
  vireo::ApplicationManifest manifest = velmora::build_application_manifest(velmora::embedded_asset_map());
  manifest.assets = std::make_shared<BenchPageSource>();
  vireo::WindowSettings window;
  vireo::Builder builder;
  builder.command_router(std::make_unique<TimingRouter>());
  window.url = {vireo::WindowUrl::Kind::App,
                std::string(kPagePath).substr(1) + "?report=" + argv[1] + "&calls=" + argv[2] +
                    "&warmup=" + argv[3] + "&round=" + argv[4] + "&key=" + query_value(builder.invoke_key())};
  window.title = "Vireo IPC Bench";
  manifest.configuration.identifier = "dev.vireo.benchipc";
  manifest.configuration.windows = {window};

  auto app = vireo::build(std::move(builder), std::move(manifest));
  if (!app) vireo::fatal_stop("error while running vireo application: " + app.error().debug);
  return app->run();
}
