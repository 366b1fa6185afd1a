/*
 * Checks SemanticVersion::parse on valid texts, which must split into major, minor, patch,
 * pre-release and build identifiers and print back unchanged through to_string, and on invalid
 * texts, which must fail with kind "Semver" and a debug text naming the part where parsing
 * stopped.
 */
#include "vireo/semver.hpp"

#include <gtest/gtest.h>

namespace vireo {
namespace {

TEST(SemanticVersion, ParsesVersionTexts) {
  struct Case {
    std::string_view text;
    SemanticVersion version;
  };
  // The largest 64-bit value is accepted in major and patch, while one more is refused below.
  const Case cases[] = {
      {"1.0.0", {1, 0, 0, {}, {}}},
      {"0.0.0", {0, 0, 0, {}, {}}},
      {"10.20.30", {10, 20, 30, {}, {}}},
      {"18446744073709551615.0.18446744073709551615", {UINT64_MAX, 0, UINT64_MAX, {}, {}}},
      {"1.2.3-alpha.1", {1, 2, 3, {"alpha", "1"}, {}}},
      {"1.0.0-0.3.7", {1, 0, 0, {"0", "3", "7"}, {}}},
      {"1.0.0-x-y-z.--", {1, 0, 0, {"x-y-z", "--"}, {}}},
      {"1.0.0-0a.01a", {1, 0, 0, {"0a", "01a"}, {}}},  // leading zeros are fine when not numeric
      {"1.0.0+001", {1, 0, 0, {}, {"001"}}},           // and anywhere in build metadata
      {"1.2.3-rc.1+build.5.sha-9f", {1, 2, 3, {"rc", "1"}, {"build", "5", "sha-9f"}}},
      {"1.0.0+a-b", {1, 0, 0, {}, {"a-b"}}},
  };
  for (const Case& c : cases) {
    const auto parsed = SemanticVersion::parse(c.text);
    ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.error().debug;
    EXPECT_EQ(*parsed, c.version) << c.text;
    // Printing must give back the input exactly, so identifiers such as "001" in build metadata
    // keep their leading zeros.
    EXPECT_EQ(parsed->to_string(), c.text);
  }
}

TEST(SemanticVersion, ErrorsNameThePartWhereParsingFailed) {
  struct Case {
    std::string_view text;
    std::string_view part;
  };
  using namespace std::string_view_literals;
  const Case cases[] = {
      {"", "major"},
      {"v1.0.0", "major"},
      {"01.0.0", "major"},
      {"18446744073709551616.0.0", "major"},  // one past the largest 64-bit number
      {"1", "major"},
      {"1.", "minor"},
      {"1.02.0", "minor"},
      {"1.0", "minor"},
      {"1.99999999999999999999.0", "minor"},
      {"1.0.", "patch"},
      {"1.0.00", "patch"},
      {"1.0.0 ", "patch"},
      {"1.0.0x", "patch"},
      {"1.0.0.0", "patch"},
      {"1.0.0-", "pre-release"},
      {"1.0.0-01", "pre-release"},
      {"1.0.0-a..b", "pre-release"},
      {"1.0.0-a.", "pre-release"},
      {"1.0.0-a_b", "pre-release"},
      {"1.0.0-+b", "pre-release"},
      {"1.0.0+", "build metadata"},
      {"1.0.0+a..b", "build metadata"},
      {"1.0.0+a+b", "build metadata"},
      {"1.0.0+a\0b"sv, "build metadata"},
      {"1.0.0-a+b$", "build metadata"},
  };
  for (const Case& c : cases) {
    const auto parsed = SemanticVersion::parse(c.text);
    ASSERT_FALSE(parsed.ok()) << c.text;
    EXPECT_EQ(parsed.error().kind, "Semver");
    // Looks for the fragment part: "<name>" anywhere in the debug text.
    EXPECT_NE(parsed.error().debug.find("part: \"" + std::string(c.part) + "\""), std::string::npos)
        << c.text << " -> " << parsed.error().debug;
  }
}

}  // namespace
}  // namespace vireo
