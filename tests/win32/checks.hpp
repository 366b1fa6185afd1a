// A small check recorder for the Windows test program: each check passes or prints what failed
// and where; the program ends with "N passed, M failed".
#pragma once

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

namespace vireo::win32::testing {

class Checks {
 public:
  // Records one check; a failed one prints `what` and the file and line of the call.
  bool expect(bool ok, std::string_view what, std::source_location where = std::source_location::current());

  // Records actual == expected; a failed one also prints both values (in hex as well).
  bool expect_equal(std::int64_t actual, std::int64_t expected, std::string_view what,
                    std::source_location where = std::source_location::current());
  bool expect_equal(const std::wstring& actual, const std::wstring& expected, std::string_view what,
                    std::source_location where = std::source_location::current());

  int passed() const { return passed_; }
  int failed() const { return failed_; }

 private:
  int passed_ = 0;
  int failed_ = 0;
};

// UTF-16 to UTF-8, for messages.
std::string narrow(std::wstring_view text);

// The groups of checks, one file each.
void window_icon_checks(Checks& checks);
void executable_resource_checks(Checks& checks);
void system_random_checks(Checks& checks);

}  // namespace vireo::win32::testing
