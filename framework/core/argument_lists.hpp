// Argument lists for command handlers: a JSON array of texts, and bytes given as a JSON array of
// numbers 0 to 255. Errors read like the other argument errors ("invalid type: string \"a\",
// expected a sequence").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/command_arguments.hpp"

namespace vireo {

template <>
Result<std::vector<std::string>, ArgumentMismatch> ArgumentConverter<std::vector<std::string>>::convert(
    const nlohmann::json& value);
template <>
Result<std::vector<std::uint8_t>, ArgumentMismatch> ArgumentConverter<std::vector<std::uint8_t>>::convert(
    const nlohmann::json& value);

}  // namespace vireo
