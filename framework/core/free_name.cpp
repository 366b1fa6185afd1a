#include "core/free_name.hpp"

namespace vireo {
namespace {

// Where the extension starts, or npos: the last dot that is not the name's first character, moved
// back over ".tar" for compressed tar archives.
std::size_t extension_start(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return std::string_view::npos;
  constexpr std::string_view kTar = ".tar";
  if (dot > kTar.size() && name.substr(dot - kTar.size(), kTar.size()) == kTar) return dot - kTar.size();
  return dot;
}

}  // namespace

std::string single_file_name(std::string_view suggested) {
  const std::size_t slash = suggested.rfind('/');
  if (slash != std::string_view::npos) suggested.remove_prefix(slash + 1);
  if (suggested.empty() || suggested == "." || suggested == "..") return "download";
  return std::string(suggested);
}

std::string numbered_name(std::string_view name, std::size_t n) {
  if (n == 0) return std::string(name);
  const std::size_t ext = extension_start(name);
  const std::string number = " (" + std::to_string(n) + ")";
  if (ext == std::string_view::npos) return std::string(name) + number;
  return std::string(name.substr(0, ext)) + number + std::string(name.substr(ext));
}

}  // namespace vireo
