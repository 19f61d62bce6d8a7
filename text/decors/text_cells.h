#pragma once
// What the text decors share to draw and hit-test the cells of their characters and pictures:
// the move of a cell to its place, and the alpha that makes a pixel count as hit.

#include <cstdint>

#include "foundation/math2d.h"

// The translation by (x, y) pixels.
inline CTransform2D Translation(int x, int y) {
  CTransform2D move;
  move.matrix.m20 = x;
  move.matrix.m21 = y;
  return move;
}

// A pixel hits when its alpha times the opacity, truncated, exceeds 64.
inline bool IsAlphaHit(uint32_t pixel, double opacity) {
  constexpr int kHitAlphaThreshold = 64;
  const uint32_t alpha = pixel >> 24;
  return static_cast<int>(alpha * opacity) > kHitAlphaThreshold;
}
