// Displacement search ("hash, displace and compress"): keys are put into buckets by the first hash
// word; the largest buckets are placed first, each trying displacement pairs until all its keys
// land in distinct free slots. When a bucket finds no pair, the next hash key is tried.
#include "perfect_hash_builder.hpp"

#include <algorithm>
#include <numeric>
#include <set>

namespace vireo::embed {
namespace {

// Buckets average five keys, so there are ceil(n / 5) displacement pairs; for example, 12 keys
// give 3 pairs.
constexpr std::size_t kKeysPerPair = 5;
constexpr int kMaxHashKeys = 10000;

// Each call advances `state` by a fixed step, so the same seed always yields the same sequence of
// hash keys.
std::uint64_t splitmix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

struct KeyHash {
  std::uint32_t g;
  std::uint32_t f1;
  std::uint32_t f2;
};

// `g` is the high half of the first SipHash word, `f1` its low half, and `f2` the low half of the
// second word.
KeyHash hash_of(const std::string& key, std::uint64_t hash_key) {
  const auto [h1, h2] =
      siphash13_128(0, hash_key, std::span(reinterpret_cast<const std::uint8_t*>(key.data()), key.size()));
  return {static_cast<std::uint32_t>(h1 >> 32), static_cast<std::uint32_t>(h1),
          static_cast<std::uint32_t>(h2)};
}

std::size_t slot_of(const KeyHash& h, Displacement d, std::size_t entries) {
  // The sum wraps modulo 2^32 before the reduction; `entries` must be nonzero, which holds because
  // empty key sets never get here.
  const std::uint32_t mixed = d.d2 + h.f1 * d.d1 + h.f2;
  return mixed % entries;
}

// One attempt with one hash key; nothing when some bucket cannot be placed.
std::optional<PerfectHashIndex> try_hash_key(std::span<const std::string> keys, std::uint64_t hash_key) {
  const std::size_t n = keys.size();
  const std::size_t pair_count = (n + kKeysPerPair - 1) / kKeysPerPair;
  std::vector<KeyHash> hashes;
  hashes.reserve(n);
  for (const auto& key : keys) hashes.push_back(hash_of(key, hash_key));

  std::vector<std::vector<std::size_t>> buckets(pair_count);
  // Only `g` decides the bucket, so `f1` and `f2` can still separate keys that share a bucket.
  for (std::size_t i = 0; i < n; ++i) buckets[hashes[i].g % pair_count].push_back(i);
  std::vector<std::size_t> order(pair_count);
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Largest buckets go first while many slots are free; stable ordering keeps ties in bucket
  // order, so results stay deterministic.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return buckets[a].size() > buckets[b].size(); });

  // A slot holding `n` is free, and buckets left empty keep the pair {0, 0}.
  PerfectHashIndex index{hash_key, std::vector<Displacement>(pair_count, Displacement{0, 0}),
                         std::vector<std::size_t>(n, n)};
  std::vector<std::size_t> slots;
  for (const std::size_t bucket : order) {
    const auto& members = buckets[bucket];
    if (members.empty()) continue;
    bool placed = false;
    // Tries up to n × n pairs, with `d1` and `d2` each in [0, n).
    for (std::uint32_t d1 = 0; d1 < n && !placed; ++d1) {
      for (std::uint32_t d2 = 0; d2 < n && !placed; ++d2) {
        slots.clear();
        for (const std::size_t member : members) {
          const std::size_t slot = slot_of(hashes[member], {d1, d2}, n);
          // A slot is rejected if an earlier bucket holds it or another member of this bucket
          // already took it.
          if (index.slot_keys[slot] != n || std::find(slots.begin(), slots.end(), slot) != slots.end()) break;
          slots.push_back(slot);
        }
        if (slots.size() != members.size()) continue;
        for (std::size_t i = 0; i < members.size(); ++i) index.slot_keys[slots[i]] = members[i];
        index.displacements[bucket] = {d1, d2};
        placed = true;
      }
    }
    // One unplaceable bucket abandons the whole hash key.
    if (!placed) return std::nullopt;
  }
  return index;
}

}  // namespace

Result<PerfectHashIndex> build_perfect_hash(std::span<const std::string> keys, std::uint64_t seed) {
  // Duplicate keys would land in the same slot under every pair, so they are rejected before any
  // search.
  if (std::set<std::string>(keys.begin(), keys.end()).size() != keys.size()) {
    return Error{"PerfectHash", "DuplicateKey"};
  }
  std::uint64_t state = seed;
  for (int attempt = 0; attempt < kMaxHashKeys; ++attempt) {
    const std::uint64_t hash_key = splitmix64(state);
    // An empty key set still takes one hash key and skips `try_hash_key`, whose bucket modulus
    // would be zero.
    if (keys.empty()) return PerfectHashIndex{hash_key, {}, {}};
    if (auto index = try_hash_key(keys, hash_key)) return std::move(*index);
  }
  return Error{"PerfectHash", "NoIndexFound(" + std::to_string(keys.size()) + " keys)"};
}

}  // namespace vireo::embed
