// Absolute addresses, parsed with GLib's GUri. Parsing fails with an Error whose debug text says why.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "vireo/result.hpp"

namespace vireo {

struct Url {
  std::string scheme;       // lower case
  std::string host;         // lower case, without IPv6 brackets; empty for addresses without an authority
  std::optional<int> port;  // only a port that differs from the scheme's default
  std::string path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;
  std::string text;  // the normalised, serialised address

  // Parses an absolute address (a relative one is an error). http, https, ws, wss and ftp addresses
  // need a host.
  static Result<Url> parse(std::string_view text);

  // "scheme://host[:port]", the form browsers send in an Origin header; "null" without a host.
  std::string origin() const;

  friend bool operator==(const Url&, const Url&) = default;
};

}  // namespace vireo
