// Semantic versions (SemVer 2.0.0 text).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vireo/result.hpp"

namespace vireo {

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;     // dot-separated identifiers after "-"
  std::vector<std::string> build_metadata;  // dot-separated identifiers after "+"

  // Parses the whole text; the error's debug text names the part where parsing failed
  // (major, minor, patch, pre-release, build metadata).
  static Result<SemanticVersion> parse(std::string_view text);
  std::string to_string() const;

  friend bool operator==(const SemanticVersion&, const SemanticVersion&) = default;
};

}  // namespace vireo
