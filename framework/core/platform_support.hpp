// Commands that name a concept of another platform (an Android activity, an iOS scene, the macOS
// application menus) are answered with one plain text saying this platform has no such thing.
#pragma once

#include <string>
#include <string_view>

namespace vireo {

// "<command> is not supported on Linux: <reason>"
std::string not_on_this_platform_text(std::string_view command, std::string_view reason);

}  // namespace vireo
