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

// The first `bytes` bytes of `text`, less the start of a UTF-8 sequence that would be cut.
std::string_view utf8_prefix(std::string_view text, std::size_t bytes) {
  if (bytes >= text.size()) return text;
  std::size_t end = bytes;
  // Back over continuation bytes (10xxxxxx) to the lead byte of the sequence that is cut, then
  // before it; at most three, so that bytes that are not UTF-8 still leave a name.
  for (std::size_t back = 0; back < 3 && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80;
       ++back) {
    --end;
  }
  return text.substr(0, end);
}

// `name` cut to kMaxFileNameBytes, keeping its extension when that leaves room for a stem.
std::string shortened(std::string_view name) {
  if (name.size() <= kMaxFileNameBytes) return std::string(name);
  const std::size_t ext = extension_start(name);
  const std::size_t ext_size = ext == std::string_view::npos ? 0 : name.size() - ext;
  if (ext_size == 0 || ext_size >= kMaxFileNameBytes / 2)
    return std::string(utf8_prefix(name, kMaxFileNameBytes));
  return std::string(utf8_prefix(name.substr(0, ext), kMaxFileNameBytes - ext_size)) +
         std::string(name.substr(ext));
}

}  // namespace

std::string single_file_name(std::string_view suggested) {
  const std::size_t slash = suggested.rfind('/');
  if (slash != std::string_view::npos) suggested.remove_prefix(slash + 1);
  if (suggested.empty() || suggested == "." || suggested == "..") return "download";
  return shortened(suggested);
}

std::string numbered_name(std::string_view name, std::size_t n) {
  if (n == 0) return std::string(name);
  const std::size_t ext = extension_start(name);
  const std::string number = " (" + std::to_string(n) + ")";
  if (ext == std::string_view::npos) return std::string(name) + number;
  return std::string(name.substr(0, ext)) + number + std::string(name.substr(ext));
}

}  // namespace vireo
