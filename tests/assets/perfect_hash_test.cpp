// The perfect-hash lookup rule, and the generator's search for indexes that follow it.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "perfect_hash_builder.hpp"
#include "vireo/assets.hpp"

namespace {

using vireo::Displacement;

// A published map: three paths, hash key 0xe207de9eb6020399 and the one displacement pair (1, 0),
// whose entries sit in slots 0, 1 and 2.
TEST(PerfectHash, KnownVectorLandsInTableOrder) {
  constexpr std::uint64_t kHashKey = 0xe207de9eb6020399ULL;
  constexpr std::array kPairs{Displacement{1, 0}};
  const std::array<std::string_view, 3> paths{"/assets/index-0Y_Rzos9.css", "/index.html",
                                              "/assets/index-BX7T4ELo.js"};
  for (std::size_t slot = 0; slot < paths.size(); ++slot) {
    EXPECT_EQ(vireo::perfect_hash_slot(paths[slot], kHashKey, kPairs, paths.size()), slot) << paths[slot];
  }

  const std::array<vireo::PerfectHashEntry<int>, 3> entries{{{paths[0], 10}, {paths[1], 11}, {paths[2], 12}}};
  const vireo::PerfectHashMap<int> map{kPairs, entries, kHashKey};
  for (const auto& entry : entries) EXPECT_EQ(map.find(entry.key), &entry.value) << entry.key;
  // Keys that hash somewhere still need the full comparison with the entry they land on.
  for (const std::string_view absent : {"/INDEX.HTML", "index.html", "/index.htm", "", "/"}) {
    EXPECT_EQ(map.find(absent), nullptr) << absent;
  }
}

TEST(PerfectHash, MapWithoutPairsHasNoKeys) {
  const vireo::PerfectHashMap<int> empty{{}, {}, 0xe207de9eb6020399ULL};
  EXPECT_EQ(empty.find("/index.html"), nullptr);
  EXPECT_EQ(empty.find(""), nullptr);
}

// The generator's index, over key sets of several sizes, puts every key in its own slot under the
// same lookup rule that the program uses.
TEST(PerfectHashBuilder, EveryKeyFindsItsOwnSlot) {
  std::mt19937 random(7);
  for (const std::size_t count : {0u, 1u, 2u, 3u, 17u, 250u, 2000u}) {
    std::set<std::string> unique;
    while (unique.size() < count) {
      std::string key = "/";
      const auto length = std::uniform_int_distribution<std::size_t>(0, 40)(random);
      for (std::size_t i = 0; i < length; ++i) key += static_cast<char>('!' + random() % 94);
      unique.insert(std::move(key));
    }
    const std::vector<std::string> keys(unique.begin(), unique.end());
    const auto index = vireo::embed::build_perfect_hash(keys, 42);
    ASSERT_TRUE(index.ok()) << index.error().debug;
    ASSERT_EQ(index->slot_keys.size(), count);
    EXPECT_EQ(index->displacements.size(), (count + 4) / 5);

    std::vector<vireo::PerfectHashEntry<std::size_t>> entries;
    for (const std::size_t key : index->slot_keys) entries.push_back({keys[key], key});
    const vireo::PerfectHashMap<std::size_t> map{index->displacements, entries, index->hash_key};
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t* found = map.find(keys[i]);
      ASSERT_NE(found, nullptr) << keys[i];
      EXPECT_EQ(*found, i);
    }
    EXPECT_EQ(map.find("/not-a-key-\x01"), nullptr);
  }
}

TEST(PerfectHashBuilder, SameKeysGiveTheSameIndexAndDuplicatesFail) {
  const std::vector<std::string> keys{"/index.html", "/assets/a.js", "/assets/a.css"};
  const auto first = vireo::embed::build_perfect_hash(keys, 1);
  const auto second = vireo::embed::build_perfect_hash(keys, 1);
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_EQ(first->hash_key, second->hash_key);
  EXPECT_EQ(first->slot_keys, second->slot_keys);

  const std::vector<std::string> duplicated{"/a", "/b", "/a"};
  EXPECT_FALSE(vireo::embed::build_perfect_hash(duplicated, 1).ok());
}

}  // namespace
