/*
 * Checks the glob matcher behind vireo::GlobPattern, where compile turns a pattern into tokens
 * plus two flags and matches tests a whole text against them. A parameterised table runs compile
 * and then matches for each pattern and text, and asserts that compiling succeeds before comparing
 * the match result. Further tests inspect the compiled form directly: the token list, the ranges
 * of a class, and the wildcard and recursive flags. The last test checks the errors reported for
 * malformed classes, whose debug text carries the pattern, a position and a message.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "vireo/glob.hpp"

namespace {

using vireo::GlobPattern;
using vireo::GlobToken;

// One row of the match table. PrintTo lets gtest name a failing row by its pattern and text rather
// than by raw bytes.
struct MatchCase {
  std::string_view pattern;
  std::string_view text;
  bool expected;
  friend void PrintTo(const MatchCase& c, std::ostream* os) {
    *os << "\"" << c.pattern << "\" on \"" << c.text << "\"";
  }
};

class GlobMatch : public testing::TestWithParam<MatchCase> {};

// Each row is compiled afresh. ASSERT ends the row when compiling fails, so compiled-> is never
// used on an error result, and that error's debug text is printed.
TEST_P(GlobMatch, WholeTextCaseSensitive) {
  const MatchCase& c = GetParam();
  auto compiled = GlobPattern::compile(c.pattern);
  ASSERT_TRUE(compiled.ok()) << compiled.error().debug;
  EXPECT_EQ(compiled->matches(c.text), c.expected)
      << "pattern \"" << c.pattern << "\" text \"" << c.text << "\"";
}

// The rows show that matching is anchored at both ends: "main" rejects both "main2" and "xmain".
// "*aab" on "aaaab" needs the star to take two characters, and "*ab*ab" on "abab" needs both stars
// to take nothing. A negated class still consumes one character, so "win[!x]" fails on "win". The
// two-byte text counts as one character for "?" and for a class.
INSTANTIATE_TEST_SUITE_P(
    Cases, GlobMatch,
    testing::Values(
        // Literals: whole text, exact case.
        MatchCase{"main", "main", true}, MatchCase{"main", "Main", false}, MatchCase{"main", "main2", false},
        MatchCase{"main", "mai", false}, MatchCase{"main", "xmain", false}, MatchCase{"", "", true},
        MatchCase{"", "a", false},
        // "?" is exactly one character, a multi-byte one included.
        MatchCase{"ma?n", "main", true}, MatchCase{"ma?n", "man", false}, MatchCase{"ma?n", "maiin", false},
        MatchCase{"?", "\xC3\xA9", true}, MatchCase{"??", "\xC3\xA9", false},
        // "*" and "**" take any run, empty included; "/" and a leading "." are ordinary.
        MatchCase{"*", "", true}, MatchCase{"*", "anything/at/all", true}, MatchCase{"main*", "main", true},
        MatchCase{"main*", "main-2", true}, MatchCase{"*-panel", "left-panel", true},
        MatchCase{"*-panel", "left-panels", false}, MatchCase{"a*b*c", "aXbYbZc", true},
        MatchCase{"a*b*c", "aXbYbZ", false}, MatchCase{"a*/*", "a/b", true}, MatchCase{"*", ".hidden", true},
        MatchCase{"?hidden", ".hidden", true}, MatchCase{"**", "a/b/c", true},
        MatchCase{"a/**/z", "a//z", true}, MatchCase{"a/**/z", "a/b/c/z", true},
        MatchCase{"*aab", "aaaab", true}, MatchCase{"*ab*ab", "abab", true},
        MatchCase{"*ab*ab", "aba", false},
        // Classes: sets, ranges, negation; "-" first or last is literal.
        MatchCase{"win[123]", "win2", true}, MatchCase{"win[123]", "win4", false},
        MatchCase{"win[a-c]", "winb", true}, MatchCase{"win[a-c]", "winB", false},
        MatchCase{"win[!x]", "winy", true}, MatchCase{"win[!x]", "winx", false},
        MatchCase{"win[!x]", "win", false}, MatchCase{"[-a]", "-", true}, MatchCase{"[a-]", "-", true},
        MatchCase{"[a-]", "b", false}, MatchCase{"[*?]", "*", true}, MatchCase{"[*?]", "x", false},
        MatchCase{"[\xC3\xA0-\xC3\xBF]", "\xC3\xA9", true}, MatchCase{"[!\xC3\xA9]", "\xC3\xA9", false},
        MatchCase{"*[0-9]", "tab10", true}, MatchCase{"*[0-9]", "tab1x", false}));

// source_text keeps the pattern as given. The plain run "main" yields a single Literal token
// holding the whole text, not one token per character.
TEST(GlobCompile, LiteralPatternHasNoFlags) {
  auto main = GlobPattern::compile("main");
  ASSERT_TRUE(main.ok());
  EXPECT_EQ(main->source_text, "main");
  ASSERT_EQ(main->tokens.size(), 1U);
  EXPECT_EQ(main->tokens[0].kind, GlobToken::Kind::Literal);
  EXPECT_EQ(main->tokens[0].text, "main");
  EXPECT_FALSE(main->has_wildcard);
  EXPECT_FALSE(main->is_recursive);
}

TEST(GlobCompile, FlagsFollowTheWildcards) {
  struct Row {
    std::string_view pattern;
    bool has_wildcard;
    bool is_recursive;
  };
  for (const Row& row :
       {Row{"a?", true, false}, Row{"a*", true, false}, Row{"a**", true, true}, Row{"**/x", true, true},
        Row{"[ab]", true, false}, Row{"[!a]", true, false}, Row{"a-b/.c", false, false}}) {
    auto compiled = GlobPattern::compile(row.pattern);
    ASSERT_TRUE(compiled.ok()) << row.pattern;
    EXPECT_EQ(compiled->has_wildcard, row.has_wildcard) << row.pattern;
    EXPECT_EQ(compiled->is_recursive, row.is_recursive) << row.pattern;
  }
}

// The leading "!" sets negated and is not a member. A range keeps its two ends, and a single
// character is stored as a range from itself to itself, so x becomes {x, x}.
TEST(GlobCompile, ClassTokensHoldRanges) {
  auto compiled = GlobPattern::compile("[!a-cx]");
  ASSERT_TRUE(compiled.ok());
  ASSERT_EQ(compiled->tokens.size(), 1U);
  const GlobToken& t = compiled->tokens[0];
  EXPECT_EQ(t.kind, GlobToken::Kind::Class);
  EXPECT_TRUE(t.negated);
  const std::vector<std::pair<char32_t, char32_t>> expected{{U'a', U'c'}, {U'x', U'x'}};
  EXPECT_EQ(t.ranges, expected);
}

// Every malformed class fails with error kind "Glob". In "ma[in" and "x[]" the position is the
// index of "[" (2 and 1). In "[z-a]" it is 1, the start of the reversed range. "[!]" is empty
// because "!" alone names no member.
TEST(GlobCompile, BadClassesFailWithTheirPosition) {
  struct Row {
    std::string_view pattern;
    std::string_view debug;
  };
  for (const Row& row :
       {Row{"ma[in", "PatternError { pattern: \"ma[in\", pos: 2, msg: \"unclosed character class\" }"},
        Row{"[", "PatternError { pattern: \"[\", pos: 0, msg: \"unclosed character class\" }"},
        Row{"a[!", "PatternError { pattern: \"a[!\", pos: 1, msg: \"unclosed character class\" }"},
        Row{"x[]", "PatternError { pattern: \"x[]\", pos: 1, msg: \"empty character class\" }"},
        Row{"[!]", "PatternError { pattern: \"[!]\", pos: 0, msg: \"empty character class\" }"},
        Row{"[z-a]",
            "PatternError { pattern: \"[z-a]\", pos: 1, msg: \"invalid range in character class\" }"}}) {
    auto compiled = GlobPattern::compile(row.pattern);
    ASSERT_FALSE(compiled.ok()) << row.pattern;
    EXPECT_EQ(compiled.error().kind, "Glob");
    EXPECT_EQ(compiled.error().debug, row.debug);
  }
}

}  // namespace
