/*
 * Draws the per-run invoke key from getrandom and writes its 16 bytes as 20 characters of Z85
 * text.
 */
#include "core/invoke_key.hpp"

#include <errno.h>
#include <sys/random.h>

#include "vireo/fatal.hpp"

namespace vireo {

// Each group of four bytes is a big-endian number below 2^32, which fits in five base-85 digits
// because 85^5 exceeds it. Filling `digits` from the end puts the most significant digit first: a
// group worth 85 gives the alphabet positions 0, 0, 0, 1, 0.
std::string z85_encode_key(const std::array<std::uint8_t, 16>& bytes) {
  std::string out;
  out.reserve(20);
  for (std::size_t group = 0; group < 4; ++group) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | bytes[group * 4 + i];
    char digits[5];
    for (int i = 4; i >= 0; --i) {
      digits[i] = kZ85Alphabet[value % 85];
      value /= 85;
    }
    out.append(digits, 5);
  }
  return out;
}

std::string generate_invoke_key() {
  std::array<std::uint8_t, 16> bytes{};
  std::size_t filled = 0;
  // getrandom may fill fewer bytes than asked, so the loop resumes at `filled`; EINTR retries.
  while (filled < bytes.size()) {
    const ssize_t n = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fatal_stop("failed to draw the invoke key from the system's random source");
    filled += static_cast<std::size_t>(n);
  }
  return z85_encode_key(bytes);
}

}  // namespace vireo
