#pragma once
// Helpers of the compositing tests: transforms by position, scale, rotation and opacity, and
// surfaces of random pixels. Pictures are compared through tests/support/golden_pictures.h.

#include <cstdint>
#include <random>

#include "foundation/math2d.h"
#include "kernel_test_support.h"
#include "raster/surface.h"

namespace compositing_tests {

// The transform a decor builds: scale, then rotate (degrees), then translate.
inline CTransform2D Placement(double x, double y, double scaleX = 1.0, double scaleY = 1.0,
                              double degrees = 0.0, double alpha = 1.0) {
  CTransformSource source(x, y, alpha, scaleX, scaleY, degrees);
  CTransform2D out;
  source.GetTransform(out);
  return out;
}

// Random pixels; with mixedAlpha a third of them are opaque, a third clear, the rest partial.
inline void FillRandom(CSurface& surface, int width, int height, std::mt19937& random,
                       bool mixedAlpha) {
  kernel_tests::Fill(surface, width, height, [&](int, int) {
    std::uint32_t p = static_cast<std::uint32_t>(random());
    if (mixedAlpha) {
      const auto pick = random() % 3;
      if (pick == 0) p |= 0xFF000000u;
      if (pick == 1) p &= 0x00FFFFFFu;
    }
    return p;
  });
  surface.SetHasAlpha(mixedAlpha);
}

}  // namespace compositing_tests
