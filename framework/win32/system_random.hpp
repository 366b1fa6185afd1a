// The system's random source on Windows.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace vireo::win32 {

enum class RandomSource { ProcessPrng, BCryptGenRandom };

// Fills `out` with random bytes from ProcessPrng (bcryptprimitives.dll, looked up at run time: an
// executable that imports it does not start where the system lacks it, as Wine 8 does), or else from
// BCryptGenRandom with the system's preferred generator. Returns the source used; nothing if both failed.
// Safe to call from any thread.
std::optional<RandomSource> fill_system_random(std::span<std::uint8_t> out);

}  // namespace vireo::win32
