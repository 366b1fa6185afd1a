// AssetSource::get of each embedded file: a lookup and a fresh Brotli decode per call.
#include <benchmark/benchmark.h>

#include <string>

#include "embedded_assets.hpp"

namespace {

// Decodes once before the loop to learn the decoded size for the label and byte count; every
// iteration then calls get again on the same path, so each timed pass includes the lookup and the
// decode.
void BM_Get(benchmark::State& state, std::string path) {
  const vireo::EmbeddedAssetSource source(velmora::embedded_asset_map());
  const std::size_t size = source.get(path).value().size();
  for (auto _ : state) {
    auto bytes = source.get(path);
    benchmark::DoNotOptimize(bytes);
  }
  // Throughput counts decoded bytes: iterations times the decoded size measured above.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
  state.SetLabel(path + " (" + std::to_string(size) + " bytes)");
}

void BM_Lookup(benchmark::State& state) {
  // Times only the map's find of one key, with no decode, so BM_Get's extra cost over this is the
  // decode.
  const auto map = velmora::embedded_asset_map();
  for (auto _ : state) {
    const auto* found = map.assets.find("/index.html");
    benchmark::DoNotOptimize(found);
  }
}

void register_benchmarks() {
  const vireo::EmbeddedAssetSource source(velmora::embedded_asset_map());
  // One benchmark per stored file, named "get" followed by its path, so /index.html gives
  // get/index.html.
  for (const auto& [path, stored] : source.iterate()) {
    benchmark::RegisterBenchmark(("get" + std::string(path)).c_str(), BM_Get, std::string(path));
  }
  benchmark::RegisterBenchmark("lookup/index.html", BM_Lookup);
}

}  // namespace

int main(int argc, char** argv) {
  // Benchmarks are registered before Initialize so that a filter on the command line sees these
  // names.
  register_benchmarks();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
