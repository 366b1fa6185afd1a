// The invoke key: a 20-character secret drawn once per run that every page bridge call must carry.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vireo {

inline constexpr char kZ85Alphabet[] =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";

// Encodes 16 bytes as four big-endian 32-bit numbers, each written as five Z85 characters, most
// significant digit first.
std::string z85_encode_key(const std::array<std::uint8_t, 16>& bytes);

// Draws 16 bytes from the system's random source (getrandom) and encodes them. A failing random
// source is a fatal stop.
std::string generate_invoke_key();

}  // namespace vireo
