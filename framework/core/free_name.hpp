// Names for downloaded files: the name a file is saved under, and the numbered names tried in turn
// when that one is taken ("report.bin", "report (1).bin", "report (2).bin", ...). Pure functions.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vireo {

// The most names tried for one file before it is given up as having no free name.
inline constexpr std::size_t kMaxNameNumber = 9999;

// The longest name a download is saved under, in bytes: with the largest number (" (9999)") and
// WebKit's ".wkdownload" added it still fits the 255 bytes that Linux file systems allow a name.
inline constexpr std::size_t kMaxFileNameBytes = 255 - (sizeof " (9999)" - 1) - (sizeof ".wkdownload" - 1);

// A name that is one entry of a folder: the last component of `suggested`, or "download" when that
// is empty, "." or "..". (WebKit already strips folder parts and leading dots from a server's name;
// this keeps the rule where the name becomes a path.) A name longer than kMaxFileNameBytes loses the
// end of its stem, cut between two UTF-8 sequences, and keeps its extension.
std::string single_file_name(std::string_view suggested);

// The n-th name tried for `name`: the name itself for 0, then " (n)" before its extension. A leading
// dot does not start an extension (".profile" -> ".profile (1)"), and ".tar.<x>" stays whole
// ("a.tar.gz" -> "a (1).tar.gz"). A name that already ends in " (1)" gets a number of its own
// ("a (1).bin" -> "a (1) (1).bin"): no number in a server's name is read as ours.
std::string numbered_name(std::string_view name, std::size_t n);

}  // namespace vireo
