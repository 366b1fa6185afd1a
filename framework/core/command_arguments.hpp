// Reading typed command arguments out of a call's argument object, with the argument errors that
// pages see: every failure is "invalid args `<key>` for command `<command>`: <inner text>".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "vireo/ipc.hpp"
#include "vireo/result.hpp"

namespace vireo {

// How argument errors describe the value found: "null", "boolean `true`", "integer `5`",
// "floating point `1.5`", "string \"x\"", "sequence", "map".
std::string describe_json_value(const nlohmann::json& value);

// The shortest decimal digits that read back to the same double, written out without an exponent;
// a whole value keeps ".0" (2e3 is "2000.0", 1e21 is "1000000000000000000000.0"). Non-finite values
// are "inf", "-inf" and "nan".
std::string shortest_float_text(double value);

// "invalid args `<key>` for command `<command>`: <inner>", as the JSON string a page receives.
CommandError wrap_argument_error(const ArgumentRequest& request, std::string_view inner);

// The value under the key, or nullptr when the body is a JSON value without that member (or not
// an object). A bytes payload is an error.
Result<const nlohmann::json*, CommandError> find_optional_argument_value(const ArgumentRequest& request);

// The inner text of a value that does not convert, e.g. "invalid type: null, expected a string".
struct ArgumentMismatch {
  std::string text;
};

// How a JSON value becomes a T. Specialised for std::string_view (borrowed from the body, valid
// while the message lives), std::string, bool, std::int32_t, std::uint32_t, std::int64_t,
// std::uint64_t and double. For a JSON value as it is, use find_argument_value.
template <class T>
struct ArgumentConverter {
  static Result<T, ArgumentMismatch> convert(const nlohmann::json& value);
};
template <>
Result<std::string_view, ArgumentMismatch> ArgumentConverter<std::string_view>::convert(
    const nlohmann::json& value);
template <>
Result<std::string, ArgumentMismatch> ArgumentConverter<std::string>::convert(const nlohmann::json& value);
template <>
Result<bool, ArgumentMismatch> ArgumentConverter<bool>::convert(const nlohmann::json& value);
template <>
Result<std::int32_t, ArgumentMismatch> ArgumentConverter<std::int32_t>::convert(const nlohmann::json& value);
template <>
Result<std::uint32_t, ArgumentMismatch> ArgumentConverter<std::uint32_t>::convert(
    const nlohmann::json& value);
template <>
Result<std::int64_t, ArgumentMismatch> ArgumentConverter<std::int64_t>::convert(const nlohmann::json& value);
template <>
Result<std::uint64_t, ArgumentMismatch> ArgumentConverter<std::uint64_t>::convert(
    const nlohmann::json& value);
template <>
Result<double, ArgumentMismatch> ArgumentConverter<double>::convert(const nlohmann::json& value);

template <class T>
struct IsOptionalArgument : std::false_type {};
template <class T>
struct IsOptionalArgument<std::optional<T>> : std::true_type {};

// The argument under `request.key` as a T, or the wrapped argument error. For std::optional<T> a
// missing member and a JSON null both give nothing.
template <class T>
Result<T, CommandError> read_argument(const ArgumentRequest& request) {
  if constexpr (IsOptionalArgument<T>::value) {
    using Inner = typename T::value_type;
    auto found = find_optional_argument_value(request);
    if (!found) return std::move(found).error();
    const nlohmann::json* value = *found;
    if (value == nullptr || value->is_null()) return T{};
    auto converted = ArgumentConverter<Inner>::convert(*value);
    if (!converted) return wrap_argument_error(request, converted.error().text);
    return T(std::move(converted).value());
  } else {
    auto found = find_argument_value(request);
    if (!found) return std::move(found).error();
    auto converted = ArgumentConverter<T>::convert(**found);
    if (!converted) return wrap_argument_error(request, converted.error().text);
    return T(std::move(converted).value());
  }
}

}  // namespace vireo
