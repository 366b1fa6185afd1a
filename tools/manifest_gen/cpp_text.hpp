// Writing values as C++ source text: string literals and expressions that build JSON values.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace manifest_gen {

// A narrow string literal that holds exactly `text` (any bytes), e.g. "a\"b".
std::string cpp_literal(std::string_view text);

// `std::string(<literal>)`, with the size as well when the text holds NUL bytes.
std::string cpp_string(std::string_view text);

// An expression of type nlohmann::json that builds `value` member by member, without parsing text.
// `indent` is the indentation of the line on which the expression starts.
std::string cpp_json(const nlohmann::json& value, const std::string& indent = "");

// A double as a literal that reads back to the same value.
std::string cpp_double(double value);

}  // namespace manifest_gen
