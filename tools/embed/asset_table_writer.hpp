// Writes the embedded asset map as C++ source: constant tables and one function returning the map.
#pragma once

#include <string>
#include <string_view>

#include "perfect_hash_builder.hpp"
#include "web_bundle.hpp"

namespace vireo::embed {

struct TableNames {
  std::string header;    // included first, declares the function
  std::string function;  // qualified name, e.g. "velmora::embedded_asset_map"
  std::string source;    // where the files came from, for the opening comment
};

// `index.slot_keys` orders `bundle.files` into table order; the empty page-hash map takes the same
// hash key.
std::string write_asset_table(const WebBundle& bundle, const PerfectHashIndex& index,
                              const TableNames& names);

}  // namespace vireo::embed
