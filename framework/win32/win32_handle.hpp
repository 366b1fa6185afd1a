// Owners for Win32 handles and COM references: each releases what it holds when it goes out of
// scope, so every path out of a function gives its handles back.
#pragma once

#include <windows.h>

#include <cstdint>
#include <utility>

namespace vireo::win32 {

// A handle names an object unless it is null or has all bits set (INVALID_HANDLE_VALUE and the
// failure value of several Win32 calls).
template <class H>
bool is_valid_handle(H handle) {
  return handle != nullptr && reinterpret_cast<std::uintptr_t>(handle) != ~std::uintptr_t{0};
}

template <class H, class Release>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(H handle) : handle_(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(std::exchange(other.handle_, nullptr));
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  H get() const { return handle_; }
  bool valid() const { return is_valid_handle(handle_); }
  // Releases the held handle, if it is valid, and takes `handle` in its place.
  void reset(H handle = nullptr) {
    if (is_valid_handle(handle_)) Release{}(handle_);
    handle_ = handle;
  }

 private:
  H handle_ = nullptr;
};

struct DestroyIconFn {
  void operator()(HICON icon) const { DestroyIcon(icon); }
};
struct DeleteObjectFn {
  void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
struct DeleteDcFn {
  void operator()(HDC dc) const { DeleteDC(dc); }
};
struct FreeLibraryFn {
  void operator()(HMODULE module) const { FreeLibrary(module); }
};

using UniqueIcon = UniqueHandle<HICON, DestroyIconFn>;
using UniqueBitmap = UniqueHandle<HBITMAP, DeleteObjectFn>;
using UniqueDc = UniqueHandle<HDC, DeleteDcFn>;
using UniqueModule = UniqueHandle<HMODULE, FreeLibraryFn>;

// One reference to a COM object.
template <class T>
class ComRef {
 public:
  ComRef() = default;
  explicit ComRef(T* object) : object_(object) {}  // takes over the caller's reference
  ComRef(ComRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ComRef& operator=(ComRef&& other) noexcept {
    if (this != &other) {
      reset();
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  ~ComRef() { reset(); }

  T* get() const { return object_; }
  void reset() {
    if (object_ != nullptr) std::exchange(object_, nullptr)->Release();
  }

 private:
  T* object_ = nullptr;
};

// Looks up an exported function by name; null when the module does not export it.
template <class Function>
Function find_export(HMODULE module, const char* name) {
  // Through the generic function pointer type, which converts to any other without a warning.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace vireo::win32
