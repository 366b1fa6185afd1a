#include "vireo/glob.hpp"

#include <cstdint>

namespace vireo {
namespace {

// One decoded character of UTF-8 text. A byte that does not start a well-formed sequence stands
// for itself, so that any text can be walked one character at a time.
struct Decoded {
  char32_t code_point = 0;
  std::size_t length = 1;
};

Decoded decode_at(std::string_view text, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  std::size_t length = 0;
  char32_t cp = 0;
  if (lead < 0x80) return {lead, 1};
  if ((lead & 0xE0U) == 0xC0U) {
    length = 2;
    cp = lead & 0x1FU;
  } else if ((lead & 0xF0U) == 0xE0U) {
    length = 3;
    cp = lead & 0x0FU;
  } else if ((lead & 0xF8U) == 0xF0U) {
    length = 4;
    cp = lead & 0x07U;
  } else {
    return {lead, 1};
  }
  if (pos + length > text.size()) return {lead, 1};
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0U) != 0x80U) return {lead, 1};
    cp = (cp << 6U) | (next & 0x3FU);
  }
  return {cp, length};
}

Error glob_error(std::string_view pattern, std::size_t pos, std::string_view why) {
  return Error{"Glob", "PatternError { pattern: \"" + std::string(pattern) +
                           "\", pos: " + std::to_string(pos) + ", msg: \"" + std::string(why) + "\" }"};
}

// Reads the class that opens with "[" at `open`; on success `pos` is just past its "]".
Result<GlobToken> read_class(std::string_view pattern, std::size_t open, std::size_t& pos) {
  GlobToken token;
  token.kind = GlobToken::Kind::Class;
  pos = open + 1;
  if (pos < pattern.size() && pattern[pos] == '!') {
    token.negated = true;
    ++pos;
  }
  while (true) {
    if (pos >= pattern.size()) return glob_error(pattern, open, "unclosed character class");
    if (pattern[pos] == ']') {
      if (token.ranges.empty()) return glob_error(pattern, open, "empty character class");
      ++pos;
      return token;
    }
    const Decoded low = decode_at(pattern, pos);
    pos += low.length;
    char32_t high = low.code_point;
    // "a-z" is a range; a "-" first or last in the class stands for itself.
    if (pos + 1 < pattern.size() && pattern[pos] == '-' && pattern[pos + 1] != ']') {
      const std::size_t range_start = pos - low.length;
      const Decoded end = decode_at(pattern, pos + 1);
      high = end.code_point;
      if (high < low.code_point) return glob_error(pattern, range_start, "invalid range in character class");
      pos += 1 + end.length;
    }
    token.ranges.emplace_back(low.code_point, high);
  }
}

bool class_matches(const GlobToken& token, char32_t cp) {
  bool inside = false;
  for (const auto& [low, high] : token.ranges) inside = inside || (cp >= low && cp <= high);
  return inside != token.negated;
}

}  // namespace

Result<GlobPattern> GlobPattern::compile(std::string_view pattern) {
  GlobPattern result;
  result.source_text = std::string(pattern);
  std::size_t pos = 0;
  auto add_literal = [&result](std::string_view chars) {
    if (result.tokens.empty() || result.tokens.back().kind != GlobToken::Kind::Literal) {
      result.tokens.push_back(GlobToken{});
    }
    result.tokens.back().text.append(chars);
  };
  while (pos < pattern.size()) {
    const char c = pattern[pos];
    if (c == '?') {
      result.tokens.push_back(GlobToken{GlobToken::Kind::AnyChar, {}, false, {}});
      result.has_wildcard = true;
      ++pos;
    } else if (c == '*') {
      std::size_t run = 0;
      while (pos < pattern.size() && pattern[pos] == '*') {
        ++run;
        ++pos;
      }
      const bool recursive = run >= 2;
      result.tokens.push_back(
          GlobToken{recursive ? GlobToken::Kind::RecursiveAnyRun : GlobToken::Kind::AnyRun, {}, false, {}});
      result.has_wildcard = true;
      result.is_recursive = result.is_recursive || recursive;
    } else if (c == '[') {
      auto token = read_class(pattern, pos, pos);
      if (!token) return std::move(token).error();
      result.tokens.push_back(std::move(token).value());
      result.has_wildcard = true;
    } else {
      const Decoded d = decode_at(pattern, pos);
      add_literal(pattern.substr(pos, d.length));
      pos += d.length;
    }
  }
  return result;
}

bool GlobPattern::matches(std::string_view text) const {
  // Walks the tokens against the text; a run wildcard remembers where it started so that a later
  // mismatch can retry with the run one character longer. Both run kinds match any characters,
  // "/" included, so only the most recent run needs a retry point.
  std::size_t ti = 0;        // token index
  std::size_t lit = 0;       // offset inside the current literal token
  std::size_t pos = 0;       // byte offset in the text
  bool have_star = false;    // a run wildcard has been seen
  std::size_t star_ti = 0;   // token after that wildcard
  std::size_t star_pos = 0;  // text offset where its run currently ends
  while (true) {
    if (ti < tokens.size()) {
      const GlobToken& token = tokens[ti];
      bool step_ok = false;
      switch (token.kind) {
        case GlobToken::Kind::AnyRun:
        case GlobToken::Kind::RecursiveAnyRun:
          have_star = true;
          star_ti = ti + 1;
          star_pos = pos;
          ++ti;
          continue;
        case GlobToken::Kind::Literal:
          if (pos < text.size() && text[pos] == token.text[lit]) {
            ++pos;
            if (++lit == token.text.size()) {
              lit = 0;
              ++ti;
            }
            step_ok = true;
          }
          break;
        case GlobToken::Kind::AnyChar:
          if (pos < text.size()) {
            pos += decode_at(text, pos).length;
            ++ti;
            step_ok = true;
          }
          break;
        case GlobToken::Kind::Class:
          if (pos < text.size()) {
            const Decoded d = decode_at(text, pos);
            if (class_matches(token, d.code_point)) {
              pos += d.length;
              ++ti;
              step_ok = true;
            }
          }
          break;
      }
      if (step_ok) continue;
    } else if (pos == text.size()) {
      return true;
    }
    // Mismatch (or tokens used up before the text): lengthen the last run by one character.
    if (!have_star || star_pos >= text.size()) return false;
    star_pos += decode_at(text, star_pos).length;
    pos = star_pos;
    ti = star_ti;
    lit = 0;
  }
}

}  // namespace vireo
