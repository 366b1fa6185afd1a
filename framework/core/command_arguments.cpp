/*
 * Turns the JSON values of an IPC command's arguments into typed C++ values, and builds the error
 * texts a page gets when that fails. find_optional_argument_value finds the member in the message
 * body, and find_argument_value wraps it to make the key required. The ArgumentConverter
 * specialisations turn the member into a T or an ArgumentMismatch. read_argument in the header
 * joins the lookup to the conversion and passes any mismatch text through wrap_argument_error.
 * describe_json_value and shortest_float_text write out the offending value inside those texts.
 */
#include "core/command_arguments.hpp"

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

namespace vireo {
namespace {

// Appends the parts in order into one string, so error texts can mix literals with string_views
// taken from the request.
std::string join(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view part : parts) out.append(part);
  return out;
}

// Used when the JSON kind is wrong: a null read as a string gives "invalid type: null, expected a
// string".
ArgumentMismatch invalid_type(const nlohmann::json& value, std::string_view expected) {
  return {join({"invalid type: ", describe_json_value(value), ", expected ", expected})};
}

// Used when the kind is right but the number is out of range: -1 read as u32 gives "invalid value:
// integer `-1`, expected u32".
ArgumentMismatch invalid_value(const nlohmann::json& value, std::string_view expected) {
  return {join({"invalid value: ", describe_json_value(value), ", expected ", expected})};
}

// Whole JSON numbers in the target's range; any other value is a mismatch naming `expected`.
template <class Int>
Result<Int, ArgumentMismatch> convert_integer(const nlohmann::json& value, std::string_view expected) {
  // Non-negative integers can be stored unsigned, so this branch must come before the
  // is_number_integer test, which is also true for them. The comparison is done in uint64 so that
  // 2^63 read as i64 is rejected and not wrapped.
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) {
      return invalid_value(value, expected);
    }
    return static_cast<Int>(n);
  }
  // Reached by signed integers such as negatives; std::in_range rejects -1 for u32 and -3000000000
  // for i32.
  if (value.is_number_integer()) {
    const auto n = value.get<std::int64_t>();
    if (!std::in_range<Int>(n)) return invalid_value(value, expected);
    return static_cast<Int>(n);
  }
  // Floats fall through to here, including whole ones such as 5.0, so they are a type mismatch and
  // not a value mismatch.
  return invalid_type(value, expected);
}

}  // namespace

std::string shortest_float_text(double value) {
  // Non-finite values have no digits to lay out, so each gets a fixed word.
  if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
  // The scientific form carries the shortest round-trip digits; lay them out positionally.
  char buffer[64];
  // to_chars with no precision gives the shortest digits that read back to the same double, for
  // example 1500.0 becomes "1.5e+03".
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string_view scientific(buffer, static_cast<std::size_t>(written.ptr - buffer));
  const std::size_t e = scientific.find('e');
  std::string_view mantissa = scientific.substr(0, e);
  int exponent = 0;
  // The '+' after the 'e' is skipped because from_chars accepts a leading '-' but not a '+'.
  // "1.5e+03" gives an exponent of 3, and "1e-07" gives -7.
  std::from_chars(scientific.data() + e + 1 + (scientific[e + 1] == '+' ? 1 : 0),
                  scientific.data() + scientific.size(), exponent);

  std::string out;
  // The sign is moved to the output first, so the digit count below covers digits only.
  if (!mantissa.empty() && mantissa.front() == '-') {
    out.push_back('-');
    mantissa.remove_prefix(1);
  }
  // The decimal point is dropped, so "1.5" leaves the digits "15".
  std::string digits;
  for (char c : mantissa) {
    if (c != '.') digits.push_back(c);
  }
  const long point = static_cast<long>(exponent) + 1;  // digits before the decimal point
  const long count = static_cast<long>(digits.size());
  // A value below 1 has leading zeros after "0.": 1.5e-03 gives point -2 and so "0.0015".
  if (point <= 0) {
    out.append("0.").append(static_cast<std::size_t>(-point), '0').append(digits);
  } else if (point >= count) {
    out.append(digits).append(static_cast<std::size_t>(point - count), '0').append(".0");
  } else {
    out.append(digits, 0, static_cast<std::size_t>(point))
        .append(".")
        .append(digits, static_cast<std::size_t>(point), std::string::npos);
  }
  return out;
}

std::string describe_json_value(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
    // A discarded value, which the parser can leave behind, is described like null.
    case nlohmann::json::value_t::discarded:
      return "null";
    case nlohmann::json::value_t::boolean:
      return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case nlohmann::json::value_t::number_integer:
      return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case nlohmann::json::value_t::number_unsigned:
      return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case nlohmann::json::value_t::number_float:
      return "floating point `" + shortest_float_text(value.get<double>()) + "`";
    case nlohmann::json::value_t::string:
      return "string \"" + value.get_ref<const std::string&>() + "\"";
    case nlohmann::json::value_t::array:
      return "sequence";
    case nlohmann::json::value_t::object:
      return "map";
    case nlohmann::json::value_t::binary:
      return "byte array";
  }
  return "null";
}

// With key "path" and command "open", the text starts "invalid args `path` for command `open`: ".
CommandError wrap_argument_error(const ArgumentRequest& request, std::string_view inner) {
  std::string text = "invalid args `";
  text.append(request.key).append("` for command `").append(request.command).append("`: ").append(inner);
  return CommandError(std::move(text));
}

// The result has three outcomes: an error for a bytes payload, nullptr when there is no such
// member, or a pointer into request.message.body. The pointer stays valid only while that body
// does.
Result<const nlohmann::json*, CommandError> find_optional_argument_value(const ArgumentRequest& request) {
  const auto* object = std::get_if<nlohmann::json>(&request.message.body);
  if (object == nullptr) {
    return wrap_argument_error(request, join({"command ", request.command, " expected a value for key ",
                                              request.key, " but the IPC call used a bytes payload"}));
  }
  // A JSON body that is not an object, such as an array or null, counts as having no members.
  // Optional reads then get nothing rather than an error.
  if (!object->is_object()) return static_cast<const nlohmann::json*>(nullptr);
  const auto member = object->find(request.key);
  if (member == object->end()) return static_cast<const nlohmann::json*>(nullptr);
  return &*member;
}

// Only an absent member becomes the "missing required key" error. A member that is present with a
// JSON null is returned, and the converter then reports it as "invalid type: null, ...". A
// bytes-payload error passes through unchanged.
Result<const nlohmann::json*, CommandError> find_argument_value(const ArgumentRequest& request) {
  auto found = find_optional_argument_value(request);
  if (found && *found == nullptr) {
    return wrap_argument_error(request,
                               join({"command ", request.command, " missing required key ", request.key}));
  }
  return found;
}

Result<std::string_view, CommandError> read_string_argument(const ArgumentRequest& request) {
  return read_argument<std::string_view>(request);
}

template <>
Result<std::string_view, ArgumentMismatch> ArgumentConverter<std::string_view>::convert(
    const nlohmann::json& value) {
  // The view points into the string held in the body, so it must not outlive the message.
  if (!value.is_string()) return invalid_type(value, "a borrowed string");
  return std::string_view(value.get_ref<const std::string&>());
}

template <>
Result<std::string, ArgumentMismatch> ArgumentConverter<std::string>::convert(const nlohmann::json& value) {
  if (!value.is_string()) return invalid_type(value, "a string");
  return value.get<std::string>();
}

template <>
Result<bool, ArgumentMismatch> ArgumentConverter<bool>::convert(const nlohmann::json& value) {
  if (!value.is_boolean()) return invalid_type(value, "a boolean");
  return value.get<bool>();
}

template <>
Result<std::int32_t, ArgumentMismatch> ArgumentConverter<std::int32_t>::convert(const nlohmann::json& value) {
  // The four integer widths share convert_integer, and the name passed in ("i32" here) is the one
  // the error text shows.
  return convert_integer<std::int32_t>(value, "i32");
}

template <>
Result<std::uint32_t, ArgumentMismatch> ArgumentConverter<std::uint32_t>::convert(
    const nlohmann::json& value) {
  return convert_integer<std::uint32_t>(value, "u32");
}

template <>
Result<std::int64_t, ArgumentMismatch> ArgumentConverter<std::int64_t>::convert(const nlohmann::json& value) {
  return convert_integer<std::int64_t>(value, "i64");
}

template <>
Result<std::uint64_t, ArgumentMismatch> ArgumentConverter<std::uint64_t>::convert(
    const nlohmann::json& value) {
  return convert_integer<std::uint64_t>(value, "u64");
}

template <>
Result<double, ArgumentMismatch> ArgumentConverter<double>::convert(const nlohmann::json& value) {
  // Unlike the integer readers, this accepts any JSON number, so the integer 5 reads as 5.0.
  if (!value.is_number()) return invalid_type(value, "f64");
  return value.get<double>();
}

}  // namespace vireo
