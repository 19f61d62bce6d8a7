#include "foundation/huge_page_blocks.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr std::size_t kMiB = 1024 * 1024;

// A buffer takes whole huge pages when they waste at most an eighth of it, small pages past its
// first huge page otherwise, and the heap below 8/9 of one huge page.
TEST(HugePageBlocks, LengthFollowsTheBufferSize) {
  struct Case {
    std::size_t bytes;
    std::size_t length;
  };
  constexpr Case kCases[] = {
      {1, 0},
      {1864135, 0},                     // a huge page would add over 1/8
      {1864136, kHugePageBytes},        // 8/9 of a huge page: 1/8 added
      {800 * 600 * 4, kHugePageBytes},  // the screen's picture
      {kHugePageBytes, kHugePageBytes},
      {kHugePageBytes + 1, kHugePageBytes + 4096},  // a second huge page would be wasted
      {1024 * 768 * 4, 1024 * 768 * 4},             // 3 MiB: a huge page and small ones
      {1600 * 1200 * 4, 8 * kMiB},                  // 7.3 MiB: four huge pages
      {8 * kMiB - 4096 + 1, 8 * kMiB},
  };
  for (const Case& c : kCases) EXPECT_EQ(HugePageBlockLength(c.bytes), c.length) << c.bytes;
}

// A block starts on a huge page, reads zero and takes writes to its last byte; a size left to
// the heap maps nothing.
TEST(HugePageBlocks, BlocksAreAlignedZeroedAndWholeWhenMapped) {
  EXPECT_EQ(MapHugePageBlock(4096), nullptr);
  for (const std::size_t bytes : {std::size_t{800 * 600 * 4}, std::size_t{1024 * 768 * 4}}) {
    auto* block = static_cast<unsigned char*>(MapHugePageBlock(bytes));
    ASSERT_NE(block, nullptr) << bytes;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % kHugePageBytes, 0u);
    const std::size_t length = HugePageBlockLength(bytes);
    std::size_t nonZero = 0;
    for (std::size_t i = 0; i < length; i += 512) nonZero += block[i] != 0;
    EXPECT_EQ(nonZero, 0u);
    block[0] = 1;
    block[length - 1] = 2;
    EXPECT_EQ(block[length - 1], 2);
    UnmapHugePageBlock(block, bytes);
  }
}

}  // namespace
