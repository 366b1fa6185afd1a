// A small glob matcher for window and web-view labels and address patterns: "?" one character,
// "*" any run, "**" any run (recursive wildcard), "[...]" a character class ("[!...]" negated).
// The whole text must match, case-sensitively; "/" and a leading "." have no special meaning.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vireo/result.hpp"

namespace vireo {

struct GlobToken {
  enum class Kind { Literal, AnyChar, AnyRun, RecursiveAnyRun, Class };
  Kind kind = Kind::Literal;
  std::string text;                                   // Literal: the characters
  bool negated = false;                               // Class
  std::vector<std::pair<char32_t, char32_t>> ranges;  // Class: inclusive code point ranges
  friend bool operator==(const GlobToken&, const GlobToken&) = default;
};

struct GlobPattern {
  std::string source_text;
  std::vector<GlobToken> tokens;
  bool is_recursive = false;  // holds "**"
  bool has_wildcard = false;  // holds "?", "*", "**" or a class

  // Fails on an unclosed or empty class; the debug text names the pattern and the position.
  static Result<GlobPattern> compile(std::string_view pattern);
  bool matches(std::string_view text) const;

  friend bool operator==(const GlobPattern&, const GlobPattern&) = default;
};

}  // namespace vireo
