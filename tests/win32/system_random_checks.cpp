// The system's random source: ProcessPrng where the system has it, BCryptGenRandom where not.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "checks.hpp"
#include "system_random.hpp"
#include "wine_compat.hpp"

namespace vireo::win32::testing {

void system_random_checks(Checks& checks) {
  std::array<std::uint8_t, 32> first{};
  std::array<std::uint8_t, 32> second{};
  const auto source = fill_system_random(first);
  checks.expect(source.has_value() && fill_system_random(second).has_value(),
                "the system's random source gives bytes");
  checks.expect(first != second, "two draws of 32 bytes differ");
  // Wine 8 has no bcryptprimitives.dll; Windows 10 and later have ProcessPrng.
  const RandomSource expected =
      running_under_wine() ? RandomSource::BCryptGenRandom : RandomSource::ProcessPrng;
  checks.expect(source == expected, running_under_wine() ? "under Wine the bytes come from BCryptGenRandom"
                                                         : "the bytes come from ProcessPrng");

  // Every byte value shows up in 1 MiB of random bytes (about 4,096 times each).
  std::vector<std::uint8_t> bytes(1 << 20);
  checks.expect(fill_system_random(bytes).has_value(), "the random source fills 1 MiB");
  std::array<bool, 256> seen{};
  for (const std::uint8_t byte : bytes) seen[byte] = true;
  checks.expect(std::find(seen.begin(), seen.end(), false) == seen.end(),
                "1 MiB of random bytes holds every byte value");
  checks.expect(fill_system_random({}).has_value(), "an empty request succeeds");
}

}  // namespace vireo::win32::testing
