// Placeholder until the embedded asset source is written: an asset map without files.
#include "vireo/assets.hpp"

namespace vireo {

std::optional<std::size_t> perfect_hash_slot(std::string_view, std::uint64_t, std::span<const Displacement>,
                                             std::size_t) {
  return std::nullopt;
}
void EmbeddedAssetSource::prepare(AppHandle&) {}
std::optional<std::vector<std::uint8_t>> EmbeddedAssetSource::get(std::string_view) const {
  return std::nullopt;
}
std::vector<std::pair<std::string_view, StoredBytes>> EmbeddedAssetSource::iterate() const {
  return {};
}
std::vector<ScriptHash> EmbeddedAssetSource::script_hashes(std::string_view) const {
  return {};
}

}  // namespace vireo
