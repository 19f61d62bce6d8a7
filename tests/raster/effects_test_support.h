#pragma once
// Helpers of the effect tests: pictures whose pixels name their own position and the picture
// the contact sheets show.

#include <cstdint>

#include "raster/geometry.h"
#include "raster/surface.h"

namespace effect_tests {

// Opaque picture without the has-alpha flag whose pixel (x, y) is 0xFF000000 | PositionCode(x, y).
void MakePositionPicture(CSurface& surface, int width, int height);
inline std::uint32_t PositionCode(int x, int y) {
  return (static_cast<std::uint32_t>(y & 0xFFF) << 12) | static_cast<std::uint32_t>(x & 0xFFF);
}

// The colour of pixels a test expects to be left alone.
inline constexpr std::uint32_t kUntouched = 0xDEADBEEFu;

// A width x height surface filled with one colour.
void MakeFilled(CSurface& surface, int width, int height, std::uint32_t colour);

// A picture for contact sheets: coloured bands, a grid and a diagonal, easy to follow by eye.
void MakeSheetPicture(CSurface& surface, int width, int height);

}  // namespace effect_tests
