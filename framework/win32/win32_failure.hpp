// The failure value of the Win32 code: a system result code (HRESULT) and, for some failures, a
// message handed to the system's error reporting. Callers that discard it lose nothing else.
#pragma once

#include <windows.h>

#include <oaidl.h>

#include <string>

#include "vireo/result.hpp"
#include "win32_handle.hpp"

namespace vireo::win32 {

struct Win32Failure {
  HRESULT code = E_FAIL;
  std::wstring message;  // empty for a failure without a message
  // The error object that RoOriginateErrorW made for the message, taken back with GetErrorInfo;
  // empty where the system has neither call or made no object. The module that made the object
  // stays loaded while the object lives (members are destroyed in reverse order).
  UniqueModule error_module;
  ComRef<IErrorInfo> error_info;
};

template <class T>
using Win32Result = Result<T, Win32Failure>;

// A Win32 error code as an HRESULT: 0x80070000 | (error & 0xFFFF) for a positive error; a value
// that is already an HRESULT (high bit set) is kept.
HRESULT hresult_from_win32(DWORD error);

// The calling thread's last system error as a failure without a message. A last error of 0 gives
// E_FAIL, so that a failure never carries a success code.
Win32Failure last_error_failure();

// A failure that carries `message`: the code and the message go to RoOriginateErrorW, and the
// error object it leaves on the thread is taken back with GetErrorInfo. Both calls are looked up
// at run time in combase.dll, which older systems lack (and which Wine only stubs: wine_compat.hpp).
Win32Failure failure_with_message(HRESULT code, std::wstring message);

}  // namespace vireo::win32
