// Text that came from outside (a server's file name, an error that quotes it) made fit for a line of
// standard error: no control character reaches the terminal, and the line has a bounded length.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vireo {

// `text` with each control character (C0, DEL, and the C1 controls U+0080-U+009F) written as
// "\xNN" or "\u00NN", and backslashes doubled so that an escape in the text reads as the text's own,
// then cut to `max_characters` characters followed by "…" (see cut_address).
std::string loggable_text(std::string_view text, std::size_t max_characters);

}  // namespace vireo
