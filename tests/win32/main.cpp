// The Windows test program: checks the window icon loader, the executable's resources and the
// random source against the real system calls (under Wine in CI). Exits 1 if any check failed.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "checks.hpp"

int main() {
  // Whole lines with "\n" only, written at once even when stdout is a pipe.
  _setmode(_fileno(stdout), _O_BINARY);
  std::setvbuf(stdout, nullptr, _IONBF, 0);

  vireo::win32::testing::Checks checks;
  vireo::win32::testing::window_icon_checks(checks);
  vireo::win32::testing::executable_resource_checks(checks);
  vireo::win32::testing::system_random_checks(checks);
  std::printf("%d passed, %d failed\n", checks.passed(), checks.failed());
  return checks.failed() == 0 ? 0 : 1;
}
