/*
 * Converts a command argument's JSON to a list of texts or a list of bytes. Each stops at the
 * first element of the wrong type or out of range and returns a mismatch naming that element, not
 * the whole array.
 */
#include "core/argument_lists.hpp"

namespace vireo {
namespace {

// Builds "<kind>: <value as describe_json_value writes it>, expected <expected>".
ArgumentMismatch mismatch(std::string_view kind, const nlohmann::json& value, std::string_view expected) {
  std::string text(kind);
  text.append(": ").append(describe_json_value(value)).append(", expected ").append(expected);
  return {std::move(text)};
}

}  // namespace

template <>
Result<std::vector<std::string>, ArgumentMismatch> ArgumentConverter<std::vector<std::string>>::convert(
    const nlohmann::json& value) {
  if (!value.is_array()) return mismatch("invalid type", value, "a sequence");
  std::vector<std::string> out;
  out.reserve(value.size());
  for (const auto& item : value) {
    if (!item.is_string()) return mismatch("invalid type", item, "a string");
    out.push_back(item.get<std::string>());
  }
  return out;
}

template <>
Result<std::vector<std::uint8_t>, ArgumentMismatch> ArgumentConverter<std::vector<std::uint8_t>>::convert(
    const nlohmann::json& value) {
  if (!value.is_array()) return mismatch("invalid type", value, "a sequence");
  std::vector<std::uint8_t> out;
  out.reserve(value.size());
  for (const auto& item : value) {
    if (!item.is_number_integer()) return mismatch("invalid type", item, "u8");
    // An unsigned number is read as uint64 so that a large value cannot wrap into range. A signed
    // one must lie from 0 to 255, so -1 and 256 both give "invalid value".
    const bool in_range = item.is_number_unsigned()
                              ? item.get<std::uint64_t>() <= 255
                              : (item.get<std::int64_t>() >= 0 && item.get<std::int64_t>() <= 255);
    if (!in_range) return mismatch("invalid value", item, "u8");
    // Reading as int64 is exact here, since the value has already been checked to lie between 0
    // and 255.
    out.push_back(static_cast<std::uint8_t>(item.get<std::int64_t>()));
  }
  return out;
}

}  // namespace vireo
