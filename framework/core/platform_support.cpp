/*
 * Puts the command name and the reason around a fixed phrase naming Linux.
 */
#include "core/platform_support.hpp"

namespace vireo {

std::string not_on_this_platform_text(std::string_view command, std::string_view reason) {
  std::string text(command);
  text.append(" is not supported on Linux: ").append(reason);
  return text;
}

}  // namespace vireo
