// Lists of texts and of bytes as command arguments, with the argument errors pages see.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/argument_lists.hpp"
#include "plugins/image/image_resource.hpp"

namespace {

using nlohmann::json;

// read<T> builds a message with the given body and no grants, reads the argument as T, and turns
// the outcome into JSON. The result is either the value itself or an object {"error": text}, so
// each case below is checked with one EXPECT_EQ.
template <class T>
json read(const json& body) {
  const vireo::CommandMessage message{nullptr, {}, "plugin:x|y", body};
  const std::optional<std::vector<vireo::CommandGrant>> grants;
  // The key paths and the command name join passed here are what every error text below quotes;
  // the message's own command string, plugin:x|y, appears in none of them.
  auto value = vireo::read_argument<T>({"join", "paths", message, grants, "path"});
  if (!value) return {{"error", value.error()}};
  return json(*value);
}

// An empty string inside the list is kept as an element, and an empty array gives an empty list. A
// bare string, a non-string element, a null element or a missing key each fail, and the text opens
// with the key and the command before the inner reason.
TEST(ArgumentLists, Texts) {
  using Texts = std::vector<std::string>;
  EXPECT_EQ(read<Texts>({{"paths", {"a", "", "b"}}}), json({"a", "", "b"}));
  EXPECT_EQ(read<Texts>({{"paths", json::array()}}), json::array());
  const std::string prefix = "invalid args `paths` for command `join`: ";
  EXPECT_EQ(read<Texts>({{"paths", "a"}}),
            json({{"error", prefix + "invalid type: string \"a\", expected a sequence"}}));
  EXPECT_EQ(read<Texts>({{"paths", {"a", 5}}}),
            json({{"error", prefix + "invalid type: integer `5`, expected a string"}}));
  EXPECT_EQ(read<Texts>({{"paths", {nullptr}}}),
            json({{"error", prefix + "invalid type: null, expected a string"}}));
  EXPECT_EQ(read<Texts>(json::object()),
            json({{"error", prefix + "command join missing required key paths"}}));
}

// Each element must be an integer from 0 to 255. 256 and -1 are refused as invalid values, while
// 1.5 and "1" are refused as invalid types. A map in place of the list is refused as a whole.
TEST(ArgumentLists, Bytes) {
  using Bytes = std::vector<std::uint8_t>;
  EXPECT_EQ(read<Bytes>({{"paths", {0, 1, 255}}}), json({0, 1, 255}));
  const std::string prefix = "invalid args `paths` for command `join`: ";
  EXPECT_EQ(read<Bytes>({{"paths", {256}}}),
            json({{"error", prefix + "invalid value: integer `256`, expected u8"}}));
  EXPECT_EQ(read<Bytes>({{"paths", {-1}}}),
            json({{"error", prefix + "invalid value: integer `-1`, expected u8"}}));
  EXPECT_EQ(read<Bytes>({{"paths", {1.5}}}),
            json({{"error", prefix + "invalid type: floating point `1.5`, expected u8"}}));
  EXPECT_EQ(read<Bytes>({{"paths", {"1"}}}),
            json({{"error", prefix + "invalid type: string \"1\", expected u8"}}));
  EXPECT_EQ(read<Bytes>({{"paths", {{"a", 1}}}}),
            json({{"error", prefix + "invalid type: map, expected a sequence"}}));
}

// An RGBA image needs width x height x 4 bytes: 3 x 2 x 4 = 24, so 23 is refused, and a zero width
// is refused with its own text. image_size_problem gives no text up to 8192 x 8192 = 67108864
// pixels and a text for 8192 x 8193.
TEST(RgbaImages, SizeAndByteCountAreChecked) {
  EXPECT_TRUE(vireo::make_rgba_image(std::vector<std::uint8_t>(24), 3, 2));
  const auto short_by_one = vireo::make_rgba_image(std::vector<std::uint8_t>(23), 3, 2);
  ASSERT_FALSE(short_by_one);
  EXPECT_EQ(short_by_one.error().debug, "a 3 x 2 image takes 24 bytes of RGBA, not 23");
  const auto empty = vireo::make_rgba_image({}, 0, 2);
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().debug, "an image must be at least 1 pixel wide and high");
  EXPECT_FALSE(vireo::image_size_problem(8192, 8192));
  EXPECT_EQ(vireo::image_size_problem(8192, 8193), "a 8192 x 8193 image is larger than 67108864 pixels");
  // Products that overflow 64 bits are still refused.
  EXPECT_TRUE(vireo::image_size_problem(std::uint64_t{1} << 40, std::uint64_t{1} << 40));
}

}  // namespace
