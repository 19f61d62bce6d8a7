#include "foundation/huge_page_blocks.h"

#include <sys/mman.h>

#include <cstdint>

namespace {

constexpr std::size_t kSmallPageBytes = 4096;

std::size_t RoundUp(std::size_t bytes, std::size_t unit) {
  return (bytes + unit - 1) / unit * unit;
}

}  // namespace

std::size_t HugePageBlockLength(std::size_t bytes) {
  const std::size_t whole = RoundUp(bytes, kHugePageBytes);
  // Whole huge pages when the rounding wastes at most an eighth of the buffer.
  if ((whole - bytes) * 8 <= bytes) return whole;
  if (bytes >= kHugePageBytes) return RoundUp(bytes, kSmallPageBytes);
  return 0;
}

void* MapHugePageBlock(std::size_t bytes) {
  const std::size_t length = HugePageBlockLength(bytes);
  if (length == 0) return nullptr;
  // A huge page more than the block is mapped, then the ends beyond the aligned block given back.
  const std::size_t mappedLength = length + kHugePageBytes;
  void* mapped =
      mmap(nullptr, mappedLength, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = RoundUp(start, kHugePageBytes);
  if (aligned > start) munmap(mapped, aligned - start);
  const std::uintptr_t end = start + mappedLength;
  if (end > aligned + length)
    munmap(reinterpret_cast<void*>(aligned + length), end - aligned - length);
  void* block = reinterpret_cast<void*>(aligned);
  // Only advice: where it is not taken, the block faults in page by page.
  madvise(block, length, MADV_HUGEPAGE);
  return block;
}

void UnmapHugePageBlock(void* block, std::size_t bytes) {
  if (block != nullptr) munmap(block, HugePageBlockLength(bytes));
}
