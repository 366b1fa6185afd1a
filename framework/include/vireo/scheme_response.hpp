// An answer to a web view's request on one of the framework's URI schemes, as plain data, so that
// serving rules are tested without WebKit.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vireo {

struct SchemeResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;  // "Content-Type" included
  std::vector<std::uint8_t> body;

  const std::string* header(std::string_view name) const;  // case-insensitive
};

}  // namespace vireo
