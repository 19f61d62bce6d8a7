#pragma once
// The cells of system-face characters as DrawGlyphX4 leaves them, kept by everything that
// decides their pixels (the caller builds that key). Drawing a character at four times its size
// and reducing it costs far more than copying its cell, and a game shows the same characters
// again and again, in every message window and at every size it uses. The cache holds at most
// kGlyphCellBudget bytes of pixels and forgets the cells used longest ago first. Main thread
// only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The most pixel bytes the cache keeps: some 5,000 cells of a 24-pixel character.
inline constexpr std::size_t kGlyphCellBudget = 16u << 20;

class CGlyphCellCache {
 public:
  CGlyphCellCache() = delete;

  // The cell's pixels (row after row) kept under the key, now the most recently used; null when
  // none are kept.
  static const std::vector<std::uint32_t>* Find(const std::string& key);
  // Keeps the pixels under the key (which must not be kept yet), forgetting the least recently
  // used cells while the budget is exceeded.
  static void Store(std::string key, std::vector<std::uint32_t> pixels);
  static std::size_t GetCount();
  static void Clear();
};
