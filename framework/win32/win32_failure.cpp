/*
 * Builds the failure values of the Win32 code. System error codes become HRESULTs, and a failure
 * with a message also tries to leave an error object with the system's error reporting.
 * failure_with_message loads combase.dll on each call and stops at the first step that fails,
 * still returning the code and the full message.
 */
#include "win32_failure.hpp"

#include <algorithm>
#include <utility>

#include "wine_compat.hpp"

namespace vireo::win32 {
namespace {

using RoOriginateErrorWFn = BOOL(WINAPI*)(HRESULT, UINT, PCWSTR);
using GetErrorInfoFn = HRESULT(WINAPI*)(ULONG, IErrorInfo**);

// RoOriginateErrorW takes at most this many characters of a message.
constexpr std::size_t kMaxOriginatedMessage = 512;

}  // namespace

HRESULT hresult_from_win32(DWORD error) {
  const auto value = static_cast<HRESULT>(error);
  // Read as signed: 0 and any value with the high bit set are returned as is. An error of 5
  // becomes 0x80070005.
  if (value <= 0) return value;
  return static_cast<HRESULT>((error & 0xFFFFu) | 0x80070000u);
}

Win32Failure last_error_failure() {
  const DWORD error = GetLastError();
  return Win32Failure{error == 0 ? E_FAIL : hresult_from_win32(error), {}, {}, {}};
}

Win32Failure failure_with_message(HRESULT code, std::wstring message) {
  Win32Failure failure{code, std::move(message), {}, {}};
  if (!ro_originate_error_usable()) return failure;
  UniqueModule combase(LoadLibraryExW(L"combase.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
  if (!combase.valid()) return failure;
  const auto originate = find_export<RoOriginateErrorWFn>(combase.get(), "RoOriginateErrorW");
  const auto get_error_info = find_export<GetErrorInfoFn>(combase.get(), "GetErrorInfo");
  if (originate == nullptr || get_error_info == nullptr) return failure;

  // Only the first 512 characters go to the system; the failure keeps the whole message.
  const auto length = static_cast<UINT>(std::min(failure.message.size(), kMaxOriginatedMessage));
  if (!originate(code, length, failure.message.c_str())) return failure;
  IErrorInfo* info = nullptr;
  if (get_error_info(0, &info) == S_OK && info != nullptr) {
    // Moving the module in keeps combase loaded for the object's life; otherwise it is freed when
    // this function returns.
    failure.error_module = std::move(combase);
    failure.error_info = ComRef<IErrorInfo>(info);
  }
  return failure;
}

}  // namespace vireo::win32
