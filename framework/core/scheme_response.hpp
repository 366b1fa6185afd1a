// An answer to a web view's request on one of the framework's URI schemes, as plain data, so that
// serving rules are tested without WebKit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vireo {

struct SchemeResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;  // "Content-Type" included
  std::vector<std::uint8_t> body;

  // The value of the first header called `name`, compared without regard to ASCII case; nullptr when
  // there is none. The pointer lives as long as `headers` is left unchanged.
  const std::string* header(std::string_view name) const;
};

}  // namespace vireo
