/*
 * Turns build-time values into C++ source text. cpp_literal escapes any bytes into a narrow string
 * literal, and cpp_string wraps that literal in std::string, passing the length when the text
 * holds NUL bytes. cpp_double prints a double that reads back to the same value. cpp_json recurses
 * through a JSON value: arrays and objects become immediately invoked lambdas that fill a local
 * variable named by nesting depth, so a nested array uses a1 inside the outer a0.
 */
#include "cpp_text.hpp"

#include <cstdio>
#include <limits>

namespace manifest_gen {
namespace {

std::string json_expression(const nlohmann::json& value, int depth, const std::string& indent) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return "nlohmann::json(nullptr)";
    case nlohmann::json::value_t::boolean:
      return value.get<bool>() ? "nlohmann::json(true)" : "nlohmann::json(false)";
    case nlohmann::json::value_t::number_integer: {
      const auto n = value.get<std::int64_t>();
      // Writing this value as a negative decimal would apply unary minus to 9223372036854775808,
      // which does not fit in int64, so the limit itself is spelled out.
      if (n == std::numeric_limits<std::int64_t>::min()) {
        return "nlohmann::json(std::numeric_limits<std::int64_t>::min())";
      }
      return "nlohmann::json(std::int64_t{" + std::to_string(n) + "})";
    }
    case nlohmann::json::value_t::number_unsigned:
      // The U suffix keeps a value above the int64 range, such as 18446744073709551615, a valid
      // unsigned literal.
      return "nlohmann::json(std::uint64_t{" + std::to_string(value.get<std::uint64_t>()) + "U})";
    case nlohmann::json::value_t::number_float:
      return "nlohmann::json(" + cpp_double(value.get<double>()) + ")";
    case nlohmann::json::value_t::string:
      return "nlohmann::json(" + cpp_string(value.get_ref<const std::string&>()) + ")";
    case nlohmann::json::value_t::array: {
      // For example, [1,[2]] at depth 0 builds a0 and pushes a nested lambda that builds a1.
      const std::string v = std::string("a").append(std::to_string(depth));
      const std::string inner = indent + "  ";
      std::string out = "[] {\n" + inner + "nlohmann::json " + v + " = nlohmann::json::array();\n";
      for (const auto& item : value) {
        out += inner + v + ".push_back(" + json_expression(item, depth + 1, inner) + ");\n";
      }
      return out + inner + "return " + v + ";\n" + indent + "}()";
    }
    case nlohmann::json::value_t::object: {
      const std::string v = std::string("o").append(std::to_string(depth));
      const std::string inner = indent + "  ";
      std::string out = "[] {\n" + inner + "nlohmann::json " + v + " = nlohmann::json::object();\n";
      // items() on nlohmann::json yields keys in sorted order, so the generated text does not
      // depend on the key order in the input file.
      for (const auto& [key, item] : value.items()) {
        out += inner + v + "[" + cpp_string(key) + "] = " + json_expression(item, depth + 1, inner) + ";\n";
      }
      return out + inner + "return " + v + ";\n" + indent + "}()";
    }
    // These two kinds produce a default-constructed json, which is null.
    case nlohmann::json::value_t::binary:
    case nlohmann::json::value_t::discarded:
      break;
  }
  return "nlohmann::json()";
}

}  // namespace

std::string cpp_literal(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '?':  // keeps "??x" from reading as a trigraph in older dialects
        out += "\\?";
        break;
      default:
        // DEL and every byte from 0x80 up, including UTF-8 bytes, are escaped byte by byte; for
        // example, 0xE9 becomes \351 and 0x07 becomes \007.
        if (byte < 0x20 || byte >= 0x7F) {
          // Three octal digits always end the escape, whatever character follows.
          char escape[5];
          std::snprintf(escape, sizeof escape, "\\%03o", static_cast<unsigned>(byte));
          out += escape;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string cpp_string(std::string_view text) {
  // A NUL becomes \000 in the literal, but the const char* constructor would stop there, so the
  // size is passed; "a\0b" becomes std::string("a\000b", 3).
  if (text.find('\0') == std::string_view::npos) return "std::string(" + cpp_literal(text) + ")";
  return "std::string(" + cpp_literal(text) + ", " + std::to_string(text.size()) + ")";
}

std::string cpp_json(const nlohmann::json& value, const std::string& indent) {
  return json_expression(value, 0, indent);
}

std::string cpp_double(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  std::string text = buffer;
  // Without '.', an exponent or the 'n' of inf and nan, the text would read as an integer; 3.0
  // prints as "3" and becomes "3.0".
  if (text.find_first_of(".en") == std::string::npos) text += ".0";
  return text;
}

}  // namespace manifest_gen
