// What a program's windows say to assistive technology (AT-SPI on the session bus): the names of
// its widgets, as a screen reader reads them. The web page's own tree is left out.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace downloads_test {

// The accessible names in `pid`'s windows now (labels give their text), outside web content.
std::vector<std::string> accessible_names(pid_t pid);

// Waits until one of `pid`'s accessible names satisfies `wanted`; that name, or nothing when the
// deadline passes.
std::optional<std::string> wait_for_name(pid_t pid, const std::function<bool(const std::string&)>& wanted,
                                         std::chrono::milliseconds timeout);

}  // namespace downloads_test
