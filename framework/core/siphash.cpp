// SipHash-1-3 with 128-bit output and the perfect-hash slot rule built on it.
#include <array>
#include <cstdint>

#include "vireo/assets.hpp"

namespace vireo {
namespace {

// bits is always 13, 16, 17, 21 or 32 here, never 0 or 64, so neither shift is by the full width.
constexpr std::uint64_t rotl(std::uint64_t x, int bits) {
  return (x << bits) | (x >> (64 - bits));
}

struct SipState {
  std::uint64_t v0;
  std::uint64_t v1;
  std::uint64_t v2;
  std::uint64_t v3;

  void round() {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
  }

  // Runs one round per message block, the "1" in SipHash-1-3.
  void compress(std::uint64_t block) {
    v3 ^= block;
    round();
    v0 ^= block;
  }

  // Runs three finalisation rounds, the "3", then folds the four words into one 64-bit half of the
  // result.
  std::uint64_t finish_half() {
    round();
    round();
    round();
    return v0 ^ v1 ^ v2 ^ v3;
  }
};

// Loads up to 8 bytes little-endian; a shorter span leaves the high bytes zero, which the final
// block relies on.
std::uint64_t load_le(std::span<const std::uint8_t> bytes) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) value |= std::uint64_t{bytes[i]} << (8 * i);
  return value;
}

}  // namespace

std::pair<std::uint64_t, std::uint64_t> siphash13_128(std::uint64_t k0, std::uint64_t k1,
                                                      std::span<const std::uint8_t> data) {
  SipState state{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
                 k1 ^ 0x7465646279746573ULL};
  // Applies the 128-bit variant's change to v1 before any block is absorbed.
  state.v1 ^= 0xee;

  // Rounds the length down to a multiple of 8; for example, 13 bytes give one full block and a
  // final block holding 5 bytes.
  const std::size_t full = data.size() - data.size() % 8;
  for (std::size_t offset = 0; offset < full; offset += 8) state.compress(load_le(data.subspan(offset, 8)));
  // The last block holds the remaining bytes and, in its top byte, the input length modulo 256.
  state.compress(load_le(data.subspan(full)) | (std::uint64_t{data.size()} << 56));

  state.v2 ^= 0xee;
  const std::uint64_t h1 = state.finish_half();
  // Finalisation runs twice on the continuing state: after the v2 change it yields h1, and after
  // this v1 change it yields h2.
  state.v1 ^= 0xdd;
  const std::uint64_t h2 = state.finish_half();
  return {h1, h2};
}

std::optional<std::size_t> perfect_hash_slot(std::string_view key, std::uint64_t hash_key,
                                             std::span<const Displacement> displacements,
                                             std::size_t entry_count) {
  // With no table or no entries there is no slot, and returning here avoids a modulo by zero
  // below.
  if (displacements.empty() || entry_count == 0) return std::nullopt;
  // The first key word is fixed at 0; only hash_key varies.
  const auto [h1, h2] =
      siphash13_128(0, hash_key, std::span(reinterpret_cast<const std::uint8_t*>(key.data()), key.size()));
  // The high 32 bits of h1 pick the displacement pair, and the low 32 bits of h1 and of h2 feed
  // the mix.
  const auto g = static_cast<std::uint32_t>(h1 >> 32);
  const auto f1 = static_cast<std::uint32_t>(h1);
  const auto f2 = static_cast<std::uint32_t>(h2);
  const Displacement& pair = displacements[g % displacements.size()];
  const std::uint32_t mixed = pair.d2 + f1 * pair.d1 + f2;  // wraps modulo 2^32
  // For example, d1 = 2, d2 = 3, f1 = 5 and f2 = 7 give 3 + 10 + 7 = 20, which is slot 4 with 8
  // entries. Any key gets a slot, whether or not it is in the table.
  return mixed % entry_count;
}

}  // namespace vireo
