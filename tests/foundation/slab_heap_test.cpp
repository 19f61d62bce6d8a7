#include "foundation/slab_heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Requests are rounded up to multiples of 64 bytes, 64-byte aligned, each size in slabs of its
// own; above 4 KiB they go to the global operator new and take no slab.
TEST(SlabHeap, SlotsByRoundedSize) {
  struct Case {
    size_t size;
    size_t slot;
  };
  constexpr Case kCases[] = {{0, 64}, {1, 64}, {64, 64}, {65, 128}, {840, 896}, {4096, 4096}};
  CSlabHeap heap;
  size_t slabs = 0;
  for (const Case& c : kCases) {
    char* first = static_cast<char*>(heap.Allocate(c.size));
    char* second = static_cast<char*>(heap.Allocate(c.size));
    EXPECT_EQ(size_t(second - first), c.slot) << c.size;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % CSlabHeap::kSlotAlign, 0u) << c.size;
    // 0 and 1 share the 64-byte size's slab with 64.
    if (c.size != 1 && c.size != 64) ++slabs;
    EXPECT_EQ(heap.GetSlabCount(), slabs) << c.size;
    std::memset(first, 0xA5, std::max<size_t>(c.size, 1));
  }
  void* large = heap.Allocate(4097);
  EXPECT_EQ(heap.GetSlabCount(), slabs);
  heap.Free(large, 4097);
  heap.Free(nullptr, 64);
}

// A freed slot comes back first (the last freed first); once every slot of a size is free, a
// tree made again takes the same memory in the same order, without new slabs, while other
// sizes keep theirs.
TEST(SlabHeap, FreedMemoryComesBackInTheOrderOfMaking) {
  constexpr size_t kSize = 840;
  constexpr int kCount = 1000;  // four slabs
  CSlabHeap heap;
  void* other = heap.Allocate(100);
  std::memset(other, 0x5A, 100);
  std::vector<void*> made;
  for (int i = 0; i < kCount; ++i) made.push_back(heap.Allocate(kSize));
  const size_t slabs = heap.GetSlabCount();
  EXPECT_EQ(slabs, 1u + (kCount + 291) / 292);

  heap.Free(made[10], kSize);
  heap.Free(made[500], kSize);
  EXPECT_EQ(heap.Allocate(kSize), made[500]);
  EXPECT_EQ(heap.Allocate(kSize), made[10]);

  std::vector<void*> shuffled = made;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  for (void* p : shuffled) heap.Free(p, kSize);
  for (int i = 0; i < kCount; ++i) EXPECT_EQ(heap.Allocate(kSize), made[i]) << i;
  EXPECT_EQ(heap.GetSlabCount(), slabs);
  const std::vector<char> pattern(100, 0x5A);
  EXPECT_EQ(std::memcmp(other, pattern.data(), 100), 0);
}

}  // namespace
