// The content type that the application's own origin sends for a file: from the path's suffix, and
// from the file's first bytes where the suffix does not settle it. Pure functions, any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vireo {

// The type for a file served under `path` with these bytes.
std::string_view content_type_for(std::string_view path, std::span<const std::uint8_t> content);

// The type that the file's magic number names, if a known signature matches. The last matchers
// recognise HTML, XML and shell-script text.
std::optional<std::string_view> sniff_content_type(std::span<const std::uint8_t> content);

}  // namespace vireo
