#pragma once
// Blocks of memory for large buffers (a picture of the screen's size and more), mapped from the
// system on huge-page boundaries and advised for huge pages. Where the system allows, such a
// block faults in 2 MB at a time instead of 4 KB: a fresh 800 x 600 picture costs one fault
// instead of 469. Without huge pages the block faults in page by page, as heap memory does.

#include <cstddef>

inline constexpr std::size_t kHugePageBytes = std::size_t{2} * 1024 * 1024;

// The length of the block that serves a buffer of this many bytes: whole huge pages when that
// adds at most an eighth to the buffer (the last huge page could not be used otherwise), else the
// buffer rounded up to small pages (its huge pages but the last are still used). 0 when a buffer
// of this size is better left to the heap (less than 8/9 of one huge page).
std::size_t HugePageBlockLength(std::size_t bytes);

// A zeroed block of HugePageBlockLength(bytes) bytes starting on a huge-page boundary, or null
// when the size is left to the heap or the system has no memory to map.
void* MapHugePageBlock(std::size_t bytes);

// Gives back a block that MapHugePageBlock(bytes) made, with the same bytes.
void UnmapHugePageBlock(void* block, std::size_t bytes);
