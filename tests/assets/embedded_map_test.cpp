// The generated embedded asset map against the web build it was made from, and the asset source's
// decoding of stored streams.
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "embedded_assets.hpp"
#include "web_bundle.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Every file of the web build, by its absolute path.
std::map<std::string, Bytes> built_files() {
  std::map<std::string, Bytes> files;
  const std::filesystem::path root = VELMORA_WEB_DIST;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      files[std::string("/").append(entry.path().lexically_relative(root).generic_string())] =
          read_file(entry.path());
    }
  }
  return files;
}

std::string as_text(const Bytes& bytes) {
  return {bytes.begin(), bytes.end()};
}

std::string sha256_base64(const Bytes& bytes) {
  std::unique_ptr<GChecksum, decltype(&g_checksum_free)> checksum(g_checksum_new(G_CHECKSUM_SHA256),
                                                                  g_checksum_free);
  g_checksum_update(checksum.get(), bytes.data(), static_cast<gssize>(bytes.size()));
  std::uint8_t digest[32];
  gsize size = sizeof digest;
  g_checksum_get_digest(checksum.get(), digest, &size);
  std::unique_ptr<gchar, decltype(&g_free)> text(g_base64_encode(digest, size), g_free);
  return text.get();
}

// A copy of the map's tables with one entry's stored stream replaced.
struct ModifiedMap {
  std::vector<vireo::PerfectHashEntry<vireo::StoredBytes>> entries;
  Bytes replacement;
  vireo::EmbeddedAssetMap map;

  ModifiedMap(const vireo::EmbeddedAssetMap& original, std::size_t slot, Bytes stream)
      : entries(original.assets.entries.begin(), original.assets.entries.end()),
        replacement(std::move(stream)),
        map(original) {
    entries[slot].value = replacement;
    map.assets.entries = entries;
  }
};

TEST(EmbeddedAssetMap, HoldsEveryBuiltFileUnderItsPath) {
  const auto files = built_files();
  ASSERT_EQ(files.size(), 3u);
  ASSERT_TRUE(files.contains("/index.html"));
  const vireo::EmbeddedAssetSource source(velmora::embedded_asset_map());

  for (const auto& [path, bytes] : files) {
    EXPECT_EQ(source.get(path), std::optional(bytes)) << path;
    // Keys compare byte for byte: another case or a missing leading "/" names nothing.
    std::string upper = path;
    std::ranges::transform(upper, upper.begin(), [](char c) { return g_ascii_toupper(c); });
    EXPECT_EQ(source.get(upper), std::nullopt) << upper;
    EXPECT_EQ(source.get(path.substr(1)), std::nullopt) << path.substr(1);
    EXPECT_EQ(source.get(path + "/"), std::nullopt);
  }
  EXPECT_EQ(source.get(""), std::nullopt);
  EXPECT_EQ(source.get("/"), std::nullopt);
}

TEST(EmbeddedAssetMap, IteratesStoredStreamsInSlotOrder) {
  const auto map = velmora::embedded_asset_map();
  const vireo::EmbeddedAssetSource source(map);
  const auto stored = source.iterate();
  ASSERT_EQ(stored.size(), built_files().size());
  for (std::size_t slot = 0; slot < stored.size(); ++slot) {
    const auto& [path, bytes] = stored[slot];
    EXPECT_EQ(vireo::perfect_hash_slot(path, map.assets.hash_key, map.assets.displacements, stored.size()),
              slot)
        << path;
    // Borrowed from the table, not decoded: one Brotli stream with a 4 MiB window (WBITS 22).
    EXPECT_EQ(bytes.data(), map.assets.entries[slot].value.data());
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.front(), 0x1b) << path;
    EXPECT_LT(bytes.size(), source.get(path)->size()) << path;
  }
}

TEST(EmbeddedAssetMap, ScriptHashIsTheDigestOfTheDecodedScript) {
  const auto map = velmora::embedded_asset_map();
  const vireo::EmbeddedAssetSource source(map);
  std::vector<std::string> scripts;
  for (const auto& [path, bytes] : source.iterate()) {
    if (path.ends_with(".js")) scripts.emplace_back(path);
  }
  ASSERT_EQ(scripts.size(), 1u);
  const auto script = source.get(scripts.front());
  ASSERT_TRUE(script);
  const std::string expected = "'sha256-" + sha256_base64(*script) + "'";
  EXPECT_EQ(expected.size(), 53u);

  // No page has hashes of its own: every page gets the one global entry.
  EXPECT_TRUE(map.page_hashes.displacements.empty());
  EXPECT_TRUE(map.page_hashes.entries.empty());
  EXPECT_EQ(map.page_hashes.hash_key, map.assets.hash_key);
  for (const std::string_view page : {"/index.html", "/", "", "/other.html"}) {
    const auto hashes = source.script_hashes(page);
    ASSERT_EQ(hashes.size(), 1u) << page;
    EXPECT_EQ(hashes[0].kind, 0);
    EXPECT_EQ(hashes[0].source, expected);
  }
}

// The document names its script and stylesheet by the same tagged paths that the map holds, and
// carries no inline script.
TEST(EmbeddedAssetMap, DocumentReferencesTheEmbeddedFiles) {
  const vireo::EmbeddedAssetSource source(velmora::embedded_asset_map());
  const std::string page = as_text(source.get("/index.html").value());
  const std::regex reference(R"re(<(script|link)[^>]*(src|href)="(/[^"]+)")re");
  int found = 0;
  for (std::sregex_iterator it(page.begin(), page.end(), reference), end; it != end; ++it) {
    EXPECT_TRUE(source.get((*it)[3].str())) << (*it)[3].str();
    ++found;
  }
  EXPECT_EQ(found, 2);
  EXPECT_EQ(std::ranges::count_if(page, [](char c) { return static_cast<unsigned char>(c) >= 0x80; }), 0);
  EXPECT_EQ(page.find("<script>"), std::string::npos);
}

TEST(EmbeddedAssetMap, StreamsThatDoNotDecodeAreAbsent) {
  const auto map = velmora::embedded_asset_map();
  for (std::size_t slot = 0; slot < map.assets.entries.size(); ++slot) {
    const auto& entry = map.assets.entries[slot];
    const Bytes stored(entry.value.begin(), entry.value.end());
    SCOPED_TRACE(std::string(entry.key));

    const ModifiedMap cut(map, slot, Bytes(stored.begin(), stored.end() - 1));
    EXPECT_EQ(vireo::EmbeddedAssetSource(cut.map).get(entry.key), std::nullopt);
    const ModifiedMap empty(map, slot, {});
    EXPECT_EQ(vireo::EmbeddedAssetSource(empty.map).get(entry.key), std::nullopt);
    // Reserved WBITS encoding in the stream header: not a Brotli stream.
    const ModifiedMap corrupt(map, slot, {0x11, 0x00, 0x00});
    EXPECT_EQ(vireo::EmbeddedAssetSource(corrupt.map).get(entry.key), std::nullopt);

    // The other entries are untouched.
    for (const auto& other : map.assets.entries) {
      if (other.key != entry.key) {
        EXPECT_TRUE(vireo::EmbeddedAssetSource(cut.map).get(other.key));
      }
    }
  }
}

// Files larger than the 4 KiB buffers: several input chunks and several output flushes.
TEST(BrotliDecode, LargeStreamsRoundTripAndEveryCutIsAbsent) {
  std::mt19937 random(3);
  Bytes text;
  for (int i = 0; i < 40000; ++i) text.push_back(static_cast<std::uint8_t>("abcdefgh <>/\n"[random() % 13]));
  Bytes noise(20000);
  for (auto& b : noise) b = static_cast<std::uint8_t>(random());

  for (const Bytes* original : {&text, &noise}) {
    const auto stored = vireo::embed::brotli_compress(*original);
    ASSERT_TRUE(stored.ok());
    ASSERT_GT(stored->size(), 4096u);
    EXPECT_EQ(vireo::brotli_decode(*stored), std::optional(*original));
    for (const std::size_t keep : {std::size_t{0}, std::size_t{1}, std::size_t{4096}, stored->size() - 1}) {
      EXPECT_EQ(vireo::brotli_decode(std::span(stored->data(), keep)), std::nullopt) << keep;
    }
  }
}

}  // namespace
