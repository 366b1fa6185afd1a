/*
 * Checks the invoke key helpers: z85_encode_key must turn 16 bytes into 20 characters by encoding
 * each big-endian group of four bytes on its own as five digits, and generate_invoke_key must
 * yield 20 characters of the alphabet that differ from one call to the next.
 */
#include "core/invoke_key.hpp"

#include <string_view>

#include <gtest/gtest.h>

namespace vireo {
namespace {

// A view of the shared alphabet, so that find_first_not_of can test every character of a key
// against it.
constexpr std::string_view kAlphabet = kZ85Alphabet;

TEST(InvokeKey, EncodesEachBigEndianWordAsFiveZ85Digits) {
  struct Case {
    std::array<std::uint8_t, 4> word;
    std::string_view digits;
  };
  // The first two words are the reference vector of ZeroMQ's Z85 ("HelloWorld").
  const Case words[] = {{{0x86, 0x4F, 0xD2, 0x6F}, "Hello"},
                        {{0xB5, 0x59, 0xF7, 0x5B}, "World"},
                        {{0x00, 0x00, 0x00, 0x00}, "00000"},
                        {{0xFF, 0xFF, 0xFF, 0xFF}, "%nSc0"},
                        {{0x00, 0x00, 0x00, 0x54}, "0000#"}};
  // Every word in every one of the four positions.
  for (std::size_t position = 0; position < 4; ++position) {
    for (const Case& c : words) {
      std::array<std::uint8_t, 16> bytes{};
      // The word lands at byte offset position * 4, and the other twelve bytes stay zero from the
      // value-initialisation above.
      std::copy(c.word.begin(), c.word.end(), bytes.begin() + static_cast<std::ptrdiff_t>(position * 4));
      const std::string key = z85_encode_key(bytes);
      ASSERT_EQ(key.size(), 20u);
      for (std::size_t group = 0; group < 4; ++group) {
        // An all-zero group must read "00000", so a word spilling into a neighbouring group shows
        // up as a wrong group.
        EXPECT_EQ(key.substr(group * 5, 5), group == position ? c.digits : "00000")
            << "word " << c.digits << " at position " << position;
      }
    }
  }
  // Two words repeated: equal groups must give equal digits, whatever stands before them.
  const std::array<std::uint8_t, 16> hello_world = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B,
                                                    0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
  EXPECT_EQ(z85_encode_key(hello_world), "HelloWorldHelloWorld");
}

TEST(InvokeKey, DrawsTwentyAlphabetCharactersAndDiffersEachTime) {
  ASSERT_EQ(kAlphabet.size(), 85u);
  const std::string first = generate_invoke_key();
  const std::string second = generate_invoke_key();
  for (const std::string& key : {first, second}) {
    EXPECT_EQ(key.size(), 20u);
    EXPECT_EQ(key.find_first_not_of(kAlphabet), std::string::npos) << key;
  }
  // Fails only if two calls in a row return the same key.
  EXPECT_NE(first, second);
}

}  // namespace
}  // namespace vireo
