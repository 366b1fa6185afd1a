/*
 * Fills a buffer with random bytes: from ProcessPrng when bcryptprimitives.dll loads from System32
 * and exports it, else from BCryptGenRandom in chunks its 32-bit length can take.
 */
#include "system_random.hpp"

#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <climits>

#include "win32_handle.hpp"

namespace vireo::win32 {
namespace {

using ProcessPrngFn = BOOL(WINAPI*)(PBYTE, SIZE_T);

bool fill_from_bcrypt(std::span<std::uint8_t> out) {
  // BCryptGenRandom takes a 32-bit length.
  while (!out.empty()) {
    // A 5 GiB buffer takes two calls, ULONG_MAX bytes and then the rest; an empty span takes none.
    const std::size_t chunk = std::min<std::size_t>(out.size(), ULONG_MAX);
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, out.data(), static_cast<ULONG>(chunk),
                                        BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
      return false;
    }
    out = out.subspan(chunk);
  }
  return true;
}

}  // namespace

std::optional<RandomSource> fill_system_random(std::span<std::uint8_t> out) {
  const UniqueModule primitives(
      LoadLibraryExW(L"bcryptprimitives.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
  if (primitives.valid()) {
    // ProcessPrng always succeeds; it has no failure result.
    if (const auto prng = find_export<ProcessPrngFn>(primitives.get(), "ProcessPrng")) {
      prng(out.data(), out.size());
      return RandomSource::ProcessPrng;
    }
  }
  // Also reached when the DLL is absent or lacks the export.
  if (fill_from_bcrypt(out)) return RandomSource::BCryptGenRandom;
  return std::nullopt;
}

}  // namespace vireo::win32
