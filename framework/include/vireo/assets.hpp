// The application's own files: read-only tables compiled into the program, each file one Brotli
// stream under its absolute path, with a perfect-hash index over the paths.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vireo {

class AppHandle;

// SipHash-1-3 with 128-bit output, keys (k0, k1); returns (h1, h2).
std::pair<std::uint64_t, std::uint64_t> siphash13_128(std::uint64_t k0, std::uint64_t k1,
                                                      std::span<const std::uint8_t> data);

struct Displacement {
  std::uint32_t d1;
  std::uint32_t d2;
};

// The slot that the perfect-hash lookup rule picks for `key` (nothing when there are no pairs or
// entries). The caller still compares the key with the entry in that slot.
std::optional<std::size_t> perfect_hash_slot(std::string_view key, std::uint64_t hash_key,
                                             std::span<const Displacement> displacements,
                                             std::size_t entry_count);

template <class V>
struct PerfectHashEntry {
  std::string_view key;
  V value;
};

template <class V>
struct PerfectHashMap {
  std::span<const Displacement> displacements;
  std::span<const PerfectHashEntry<V>> entries;
  std::uint64_t hash_key = 0;

  const V* find(std::string_view key) const {
    auto slot = perfect_hash_slot(key, hash_key, displacements, entries.size());
    if (!slot) return nullptr;
    const auto& entry = entries[*slot];
    return entry.key == key ? &entry.value : nullptr;
  }
};

struct ScriptHash {
  std::uint8_t kind = 0;    // 0: script, 1: style
  std::string_view source;  // "'sha256-<base64>'"
};

using StoredBytes = std::span<const std::uint8_t>;

// Only references to read-only tables: copying it copies references.
struct EmbeddedAssetMap {
  PerfectHashMap<StoredBytes> assets;
  std::span<const ScriptHash> global_hashes;
  PerfectHashMap<std::span<const ScriptHash>> page_hashes;
};

// How the framework reads the application's files. `get` may run on several threads at once.
class AssetSource {
 public:
  virtual ~AssetSource() = default;
  virtual void prepare(AppHandle& app) = 0;
  // The decoded file, or nothing for an unknown key or a stream that does not decode.
  virtual std::optional<std::vector<std::uint8_t>> get(std::string_view key) const = 0;
  // (path, stored bytes) in table order, not decoded.
  virtual std::vector<std::pair<std::string_view, StoredBytes>> iterate() const = 0;
  // The global hashes, then the page's own.
  virtual std::vector<ScriptHash> script_hashes(std::string_view page_path) const = 0;
};

// The AssetSource over an embedded asset map: decodes afresh at every `get`, caches nothing.
class EmbeddedAssetSource final : public AssetSource {
 public:
  explicit EmbeddedAssetSource(EmbeddedAssetMap map) : map_(map) {}
  void prepare(AppHandle& app) override;
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override;
  std::vector<std::pair<std::string_view, StoredBytes>> iterate() const override;
  std::vector<ScriptHash> script_hashes(std::string_view page_path) const override;
  const EmbeddedAssetMap& map() const { return map_; }

 private:
  EmbeddedAssetMap map_;
};

// Decodes one complete Brotli stream: input in chunks of at most 4,096 bytes, output through a
// 4,096-byte buffer into a buffer that starts at the stored length. Nothing for a stream that is
// empty, cut short or corrupt.
std::optional<std::vector<std::uint8_t>> brotli_decode(StoredBytes stored);

}  // namespace vireo
