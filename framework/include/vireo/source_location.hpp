// Where a call was written, for fatal reports. GCC 12's std::source_location needs
// __builtin_source_location, which Debian 12's Clang (14) lacks, so that its header declares nothing
// there; Clang gets a class with the same interface made from the builtins it has.
#pragma once

#include <cstdint>
#include <source_location>

namespace vireo {

#if defined(__cpp_lib_source_location)

using SourceLocation = std::source_location;

#else

class SourceLocation {
 public:
  // As a default argument, the builtins give the caller's position.
  static constexpr SourceLocation current(const char* file = __builtin_FILE(),
                                          std::uint_least32_t line = __builtin_LINE(),
                                          std::uint_least32_t column = __builtin_COLUMN()) noexcept {
    return SourceLocation(file, line, column);
  }

  constexpr const char* file_name() const noexcept { return file_; }
  constexpr std::uint_least32_t line() const noexcept { return line_; }
  constexpr std::uint_least32_t column() const noexcept { return column_; }

 private:
  constexpr SourceLocation(const char* file, std::uint_least32_t line, std::uint_least32_t column) noexcept
      : file_(file), line_(line), column_(column) {}

  const char* file_;
  std::uint_least32_t line_;
  std::uint_least32_t column_;
};

#endif

}  // namespace vireo
