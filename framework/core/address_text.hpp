// Addresses as text for people: a page or a log line gets a bounded prefix of an address, whatever its
// length, so that a site cannot fill standard error or push an error page's button out of sight.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vireo {

// How much of an address a log line carries, and how much an error page shows, in characters.
inline constexpr std::size_t kLoggedAddressLength = 300;
inline constexpr std::size_t kShownAddressLength = 200;

// `address` when it has at most `max_characters` characters (UTF-8 code points), else its first
// `max_characters` followed by "…". A sequence is never cut in the middle; bytes that are not UTF-8
// count one character each.
std::string cut_address(std::string_view address, std::size_t max_characters);

}  // namespace vireo
