#pragma once
// The builders' box shrunk by an inset on every side, for the outlines laid along the sides of
// an inner rectangle.

#include <cstdint>

#include "raster/geometry.h"

struct CInsetBox {
  int left, top, right, bottom;
  // The sides' lengths, W - 2 x inset and H - 2 x inset, wide enough for products with a step.
  std::int64_t spanX, spanY;

  CInsetBox(int boxLeft, int boxTop, int boxWidth, int boxHeight, int inset)
      : left(boxLeft + inset),
        top(boxTop + inset),
        right(boxLeft + boxWidth - inset),
        bottom(boxTop + boxHeight - inset),
        spanX(std::int64_t{boxWidth} - 2 * std::int64_t{inset}),
        spanY(std::int64_t{boxHeight} - 2 * std::int64_t{inset}) {}

  CIntRect Rect() const { return {left, top, right, bottom}; }
};
