// The asset source over the embedded asset map. Holds only references to read-only tables, so any
// number of threads may call it at once.
#include "vireo/assets.hpp"

namespace vireo {

void EmbeddedAssetSource::prepare(AppHandle&) {}

std::optional<std::vector<std::uint8_t>> EmbeddedAssetSource::get(std::string_view key) const {
  const StoredBytes* stored = map_.assets.find(key);
  if (stored == nullptr) return std::nullopt;
  return brotli_decode(*stored);
}

std::vector<std::pair<std::string_view, StoredBytes>> EmbeddedAssetSource::iterate() const {
  std::vector<std::pair<std::string_view, StoredBytes>> files;
  files.reserve(map_.assets.entries.size());
  for (const auto& entry : map_.assets.entries) files.emplace_back(entry.key, entry.value);
  return files;
}

std::vector<ScriptHash> EmbeddedAssetSource::script_hashes(std::string_view page_path) const {
  std::vector<ScriptHash> hashes(map_.global_hashes.begin(), map_.global_hashes.end());
  if (const auto* page = map_.page_hashes.find(page_path))
    hashes.insert(hashes.end(), page->begin(), page->end());
  return hashes;
}

}  // namespace vireo
