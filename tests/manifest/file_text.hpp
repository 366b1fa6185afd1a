// Reads a whole file as bytes (empty when it cannot be read).
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace manifest_test {

inline std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

}  // namespace manifest_test
