// Absolute addresses, parsed with GLib's GUri. Parsing fails with an Error whose debug text says why.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "vireo/result.hpp"

namespace vireo {

struct Url {
  std::string scheme;  // lower case
  std::string host;    // empty for addresses without an authority (mailto:, data:)
  std::optional<int> port;
  std::string path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;
  std::string text;  // the normalised, serialised address

  static Result<Url> parse(std::string_view text);

  // "scheme://host[:port]", the form browsers send in an Origin header.
  std::string origin() const;

  friend bool operator==(const Url&, const Url&) = default;
};

}  // namespace vireo
