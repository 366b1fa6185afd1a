/*
 * Detects Wine by the wine_get_version export of ntdll and, under Wine, reports RoOriginateErrorW
 * as not callable.
 */
#include "wine_compat.hpp"

#include <windows.h>

namespace vireo::win32 {

bool running_under_wine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

bool ro_originate_error_usable() {
  return !running_under_wine();
}

}  // namespace vireo::win32
