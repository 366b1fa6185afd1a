// The access test at a command call, without any transport: what every IPC request pays before its
// body is read.
#include <benchmark/benchmark.h>

#include "core/access_test.hpp"
#include "core/ipc_admission.hpp"

namespace {

// A table of the application's size: 94 plug-in keys, each granted once to "main" for local pages.
vireo::ResolvedAccess application_sized_table() {
  // Keys take the form plugin:<name>|command_<i>; only the eighth app key is plugin:app|version,
  // the key the check benchmarks ask for.
  const std::pair<const char*, int> plugins[] = {
      {"app", 8},  {"event", 4},     {"image", 5}, {"menu", 22},   {"opener", 2},
      {"path", 8}, {"resources", 1}, {"tray", 12}, {"webview", 4}, {"window", 28}};
  vireo::ResolvedAccess access;
  for (const auto& [plugin, count] : plugins) {
    for (int i = 0; i < count; ++i) {
      const std::string command =
          std::string(plugin) == "app" && i == 7 ? "version" : "command_" + std::to_string(i);
      // Each key gets one grant whose only pattern is the glob "main" and whose context is local,
      // so it is meant to match a caller named main calling from a local origin.
      vireo::CommandGrant grant{
          std::nullopt, {vireo::GlobPattern::compile("main").value()}, {}, vireo::LocalContext{}};
      access.allowed_commands.insert("plugin:" + std::string(plugin) + "|" + command, {std::move(grant)});
    }
  }
  return access;
}

// The first field marks the origin as local; the remote caller differs from the local one only in
// this and its origin text.
const vireo::CallerOrigin kLocal{true, "vireo://localhost"};
const vireo::CallerOrigin kRemote{false, "https://velmora.app"};

void BM_ClassifyOrigin(benchmark::State& state) {
  const vireo::OriginRules rules;
  const std::string origins[] = {"vireo://localhost", "https://velmora.app", "http://vireo.localhost:8080",
                                 "null"};
  std::size_t i = 0;
  for (auto _ : state) {
    // Cycles through the four origins with i++ % 4, so every measured classification meets each
    // kind of origin in turn.
    benchmark::DoNotOptimize(vireo::classify_origin(&origins[i++ % 4], rules));
  }
}
BENCHMARK(BM_ClassifyOrigin);

void BM_CheckGrantedLocal(benchmark::State& state) {
  const vireo::AccessTable table(application_sized_table());
  const vireo::Caller caller{"main", "main", kLocal};
  // A key present in the table, asked by a caller matching its grant: the path that admits the
  // call.
  for (auto _ : state) benchmark::DoNotOptimize(table.check("plugin:app|version", caller));
}
BENCHMARK(BM_CheckGrantedLocal);

void BM_CheckRefusedRemote(benchmark::State& state) {
  const vireo::AccessTable table(application_sized_table());
  const vireo::Caller caller{"main", "main", kRemote};
  // Same key and window as the granted case, but from a remote origin, timing the path that turns
  // the call down.
  for (auto _ : state) benchmark::DoNotOptimize(table.check("plugin:app|version", caller));
}
BENCHMARK(BM_CheckRefusedRemote);

void BM_CheckLocalAppCommand(benchmark::State& state) {
  const vireo::AccessTable table(application_sized_table());
  const vireo::Caller caller{"main", "main", kLocal};
  // "greet" carries no plugin prefix and is absent from the table, so this times the check of an
  // application command.
  for (auto _ : state) benchmark::DoNotOptimize(table.check("greet", caller));
}
BENCHMARK(BM_CheckLocalAppCommand);

// Method, key, command decoding, callback ids, origin and the access test of a `greet` call.
void BM_DecideAdmission(benchmark::State& state) {
  const vireo::AccessTable table(application_sized_table());
  const vireo::OriginRules rules;
  // The same key is sent in Vireo-Invoke-Key, so the key check passes and admission goes on to the
  // callback ids, origin and access test.
  const std::string key = "Xk3.n9-QzR&b1Lw^7yPe";
  const vireo::HeaderMap headers = {{"Content-Type", "application/json"},
                                    {"Vireo-Invoke-Key", key},
                                    {"Vireo-Callback", "3141592653"},
                                    {"Vireo-Error", "2718281828"},
                                    {"Origin", "vireo://localhost"}};
  // The source webview's labels are "main", matching the glob in every grant.
  const auto source =
      std::make_shared<const vireo::WebviewIdentity>(vireo::WebviewIdentity{1, "main", "main"});
  const vireo::IncomingRequest request{"POST", "/greet", headers, source};
  for (auto _ : state) benchmark::DoNotOptimize(vireo::decide_admission(request, {key, rules, table}));
}
BENCHMARK(BM_DecideAdmission);

}  // namespace
