// The program's global allocation functions. A failed allocation through the throwing forms is a
// fatal stop, "memory allocation of <size> bytes failed", instead of an exception that would unwind
// through C callbacks (GTK, WebKit) that cannot carry it. The nothrow forms keep their contract and
// return nullptr: their callers asked to see the failure. An installed new-handler is still given its
// chance to free memory first, as the standard requires.
//
// These definitions replace the C++ library's when this object is linked in; any program that uses
// the library's containers refers to operator new, which pulls this object out of vireo_core.
#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <new>

#include "vireo/fatal.hpp"

namespace {

void* allocate_once(std::size_t size, std::size_t alignment) noexcept {
  if (size == 0) size = 1;  // every allocation must give a distinct pointer
  if (alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__) return malloc(size);
  void* memory = nullptr;
  if (posix_memalign(&memory, std::max(alignment, sizeof(void*)), size) != 0) return nullptr;
  return memory;
}

// Allocates or, when memory stays exhausted after the new-handler had its turns, returns nullptr.
void* allocate(std::size_t size, std::size_t alignment) {
  for (;;) {
    if (void* memory = allocate_once(size, alignment)) return memory;
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) return nullptr;
    handler();
  }
}

void* allocate_or_stop(std::size_t size, std::size_t alignment) {
  if (void* memory = allocate(size, alignment)) return memory;
  vireo::allocation_failed(size);
}

void* allocate_or_null(std::size_t size, std::size_t alignment) noexcept {
  try {
    return allocate(size, alignment);
  } catch (...) {  // a new-handler may give up by throwing std::bad_alloc
    return nullptr;
  }
}

constexpr std::size_t kDefault = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

std::size_t value(std::align_val_t alignment) {
  return static_cast<std::size_t>(alignment);
}

}  // namespace

void* operator new(std::size_t size) {
  return allocate_or_stop(size, kDefault);
}
void* operator new[](std::size_t size) {
  return allocate_or_stop(size, kDefault);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return allocate_or_stop(size, value(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return allocate_or_stop(size, value(alignment));
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocate_or_null(size, kDefault);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocate_or_null(size, kDefault);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocate_or_null(size, value(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocate_or_null(size, value(alignment));
}

// Memory from malloc and posix_memalign alike goes back through free.
void operator delete(void* memory) noexcept {
  free(memory);
}
void operator delete[](void* memory) noexcept {
  free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
  free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
  free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
  free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
  free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
  free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
  free(memory);
}
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
  free(memory);
}
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
  free(memory);
}
