// The search for a perfect-hash index over a fixed set of keys, for the lookup rule of
// vireo::perfect_hash_slot.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "vireo/assets.hpp"
#include "vireo/result.hpp"

namespace vireo::embed {

struct PerfectHashIndex {
  std::uint64_t hash_key = 0;
  std::vector<Displacement> displacements;
  // slot_keys[slot] is the index, in the input, of the key that lands in that slot.
  std::vector<std::size_t> slot_keys;
};

// Finds a hash key and displacement pairs under which every key lands in its own slot. Hash keys
// are drawn from a fixed sequence started by `seed`, so the same keys always give the same index.
// An empty key set gets the first hash key and no pairs. Fails on duplicate keys.
Result<PerfectHashIndex> build_perfect_hash(std::span<const std::string> keys, std::uint64_t seed);

}  // namespace vireo::embed
