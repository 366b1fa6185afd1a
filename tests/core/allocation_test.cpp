// The replaced allocation functions, in the test process itself; the fatal forms are watched through
// the probe in fatal_stop_test.cpp.
#include <cstdint>
#include <memory>
#include <new>

#include <gtest/gtest.h>

namespace {

TEST(Allocation, NothrowFormsReturnNullInsteadOfStopping) {
  volatile std::size_t huge = SIZE_MAX / 2;  // kept out of the optimiser's reach
  EXPECT_EQ(::operator new(huge, std::nothrow), nullptr);
  EXPECT_EQ(::operator new[](huge, std::nothrow), nullptr);
  EXPECT_EQ(::operator new (huge, std::align_val_t{64}, std::nothrow), nullptr);
  EXPECT_EQ(::operator new[](huge, std::align_val_t{64}, std::nothrow), nullptr);
}

TEST(Allocation, OverAlignedObjectsGetTheirAlignment) {
  struct alignas(256) Page {
    char bytes[256];
  };
  for (int i = 0; i < 8; ++i) {
    const auto page = std::make_unique<Page>();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(page.get()) % 256, 0u);
  }
  const auto pages = std::make_unique<Page[]>(3);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pages.get()) % 256, 0u);
}

TEST(Allocation, ZeroBytesGiveDistinctPointers) {
  void* first = ::operator new(0);
  void* second = ::operator new(0);
  EXPECT_NE(first, nullptr);
  EXPECT_NE(first, second);
  ::operator delete(first);
  ::operator delete(second);
}

}  // namespace
