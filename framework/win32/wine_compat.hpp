// Differences of Wine from Windows that the Win32 code has to step around.
#pragma once

namespace vireo::win32 {

// True when the process runs under Wine (its ntdll exports wine_get_version).
bool running_under_wine();

// Whether RoOriginateErrorW may be called. Wine 8.0's combase.dll exports it as an unimplemented
// stub: GetProcAddress finds it, but a call raises an exception that ends the process. So under Wine
// a failure keeps its message without an error object. Remove this check once the Wine that the
// tests run on implements the call.
bool ro_originate_error_usable();

}  // namespace vireo::win32
