// Percent-decoding of address paths, and reading bytes as UTF-8 text with invalid sequences
// replaced. Pure functions, safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace vireo {

// Each "%" followed by two hexadecimal digits becomes that byte; every other byte, a "%" without two
// digits after it included, is kept as it is. The result may hold any bytes.
std::string percent_decode(std::string_view text);

// The bytes as valid UTF-8: each maximal invalid part (as Unicode recommends for decoders) becomes one
// U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace vireo
