// What every fuzz target uses to state a property: when it does not hold, the input is a finding,
// so the target prints what was expected and stops with abort() (libFuzzer then saves the input).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace fuzz {

[[noreturn]] inline void property_failed(const char* file, int line, const char* condition,
                                         std::string_view what) {
  std::fprintf(stderr, "%s:%d: property does not hold: %s\n  %.*s\n", file, line, condition,
               static_cast<int>(what.size()), what.data());
  std::abort();
}

}  // namespace fuzz

// PROPERTY(condition, text): `text` (anything convertible to std::string_view) says what was seen.
#define PROPERTY(condition, text)                                                    \
  do {                                                                               \
    if (!(condition)) ::fuzz::property_failed(__FILE__, __LINE__, #condition, text); \
  } while (false)
