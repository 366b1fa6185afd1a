#include "vireo/ordered_map.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vireo {
namespace {

std::vector<std::string> keys_of(const OrderedMap<std::string, int>& map) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : map) keys.push_back(key);
  return keys;
}

TEST(OrderedMap, VisitsKeysInUnsignedByteOrder) {
  OrderedMap<std::string, int> map;
  // Inserted out of order; "\xc3\xa9" is "é" in UTF-8 and "\x80" a lone byte above ASCII: both sort after
  // every ASCII key, which a signed char comparison would get wrong.
  for (const char* key : {"b", "\xc3\xa9", "ab", "~", "a", "\x80", "", "a-b", "B"}) {
    EXPECT_EQ(map.insert(key, 0), std::nullopt) << key;
  }
  EXPECT_EQ(keys_of(map),
            (std::vector<std::string>{"", "B", "a", "a-b", "ab", "b", "~", "\x80", "\xc3\xa9"}));
}

TEST(OrderedMap, InsertUnderAPresentKeyReplacesTheValueAndReturnsTheOldOne) {
  OrderedMap<std::string, std::string> map;
  EXPECT_EQ(map.insert("core", "first"), std::nullopt);
  EXPECT_EQ(map.insert("opener", "x"), std::nullopt);
  EXPECT_EQ(map.insert("core", "second"), std::optional<std::string>("first"));
  EXPECT_EQ(map.size(), 2u);
  const std::string* core = map.find(std::string_view("core"));
  ASSERT_NE(core, nullptr);
  EXPECT_EQ(*core, "second");
  EXPECT_EQ(map.find(std::string_view("cor")), nullptr);
  EXPECT_TRUE(map.contains(std::string_view("opener")));
}

}  // namespace
}  // namespace vireo
