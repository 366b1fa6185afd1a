// The page script both round-trip programs measure with, so that their series are run alike.
#pragma once

#include <string_view>

namespace bench {

// Defines runInterleaved({series, begin, calls, warmup, round, block = 100}) -> Promise of
// {<series name>: mean ms per call}. Each series is {name, call(), mark()}: call() makes one call and
// resolves when it is answered, mark() tells native code that a block of the series begins.
//
// First `warmup` calls of every series, so that no series meets a cold page (the first series on a
// page used to swing between rounds); then begin(); then `calls` measured calls of each series in
// blocks of `block`, the series taking turns block by block, in reverse order every other block and
// starting reversed in odd rounds, so that none always runs first or after the same neighbour. The
// means come from the page's clock (total / count): it steps in whole milliseconds.
constexpr std::string_view kInterleavedSeriesScript = R"js(
async function runInterleaved({ series, begin, calls, warmup, round, block = 100 }) {
  for (const s of series) {
    for (let i = 0; i < warmup; ++i) await s.call();
  }
  await begin();
  const totals = series.map(() => 0);
  for (let done = 0, b = 0; done < calls; done += block, ++b) {
    const count = Math.min(block, calls - done);
    const order = series.map((_, i) => i);
    if ((b + round) % 2 === 1) order.reverse();
    for (const i of order) {
      await series[i].mark();
      const start = performance.now();
      for (let k = 0; k < count; ++k) await series[i].call();
      totals[i] += performance.now() - start;
    }
  }
  return Object.fromEntries(series.map((s, i) => [s.name, totals[i] / calls]));
}
)js";

}  // namespace bench
