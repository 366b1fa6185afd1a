// The files of a web build, read from disk and prepared for embedding.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "vireo/result.hpp"

namespace vireo::embed {

struct BundledFile {
  std::string path;                  // absolute, "/" between components
  std::vector<std::uint8_t> stored;  // one complete Brotli stream
  std::size_t decoded_size = 0;
};

struct WebBundle {
  std::vector<BundledFile> files;          // in path order
  std::vector<std::string> script_hashes;  // "'sha256-<base64>'" of each script, in path order
};

// Every regular file under `root`, compressed and checked to decode back to its bytes.
Result<WebBundle> read_web_bundle(const std::filesystem::path& root);

// One Brotli stream at the highest quality with a 4 MiB window.
Result<std::vector<std::uint8_t>> brotli_compress(std::span<const std::uint8_t> bytes);

// The content-security source expression of a script: "'sha256-" + Base64(SHA-256) + "'".
std::string script_hash_source(std::span<const std::uint8_t> script);

}  // namespace vireo::embed
