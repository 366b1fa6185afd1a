/*
 * Counts passed and failed checks and prints one line per failure with the caller's file and line.
 * Equality checks also print both values, and UTF-16 strings are converted to UTF-8 only for those
 * messages.
 */
#include "checks.hpp"

#include <windows.h>

#include <cstdio>

namespace vireo::win32::testing {

std::string narrow(std::wstring_view text) {
  // An empty view returns before either conversion call.
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  // The first call, with no buffer, gets the UTF-8 byte count; the second fills a string of
  // exactly that size.
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data(), bytes, nullptr, nullptr);
  return out;
}

bool Checks::expect(bool ok, std::string_view what, std::source_location where) {
  if (ok) {
    ++passed_;
  } else {
    ++failed_;
    std::printf("FAILED %s:%u: %.*s\n", where.file_name(), static_cast<unsigned>(where.line()),
                static_cast<int>(what.size()), what.data());
  }
  return ok;
}

bool Checks::expect_equal(std::int64_t actual, std::int64_t expected, std::string_view what,
                          std::source_location where) {
  // expect does the counting and prints the FAILED line; this only adds both values, in decimal
  // and in hex.
  if (!expect(actual == expected, what, where)) {
    std::printf("       got %lld (0x%llx), expected %lld (0x%llx)\n", static_cast<long long>(actual),
                static_cast<unsigned long long>(actual), static_cast<long long>(expected),
                static_cast<unsigned long long>(expected));
    return false;
  }
  return true;
}

bool Checks::expect_equal(const std::wstring& actual, const std::wstring& expected, std::string_view what,
                          std::source_location where) {
  if (!expect(actual == expected, what, where)) {
    std::printf("       got \"%s\", expected \"%s\"\n", narrow(actual).c_str(), narrow(expected).c_str());
    return false;
  }
  return true;
}

}  // namespace vireo::win32::testing
