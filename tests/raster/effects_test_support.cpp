// Helpers of the effect tests.
#include "effects_test_support.h"

#include <stdexcept>

namespace effect_tests {

namespace {

// Creates and fills the surfaces that the effect tests draw from and on, throwing when a surface
// cannot be made so that no test goes on without pixels.
void Allocate(CSurface& surface, int width, int height) {
  if (surface.Create(width, height) != CSurface::kOk) throw std::runtime_error("surface");
}

}  // namespace

// Twelve bits per coordinate: pixel 5, 2 is 0xFF002005, and coordinates repeat from 4096 on.
void MakePositionPicture(CSurface& surface, int width, int height) {
  Allocate(surface, width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) surface.GetRow(y)[x] = 0xFF000000u | PositionCode(x, y);
  }
}

void MakeFilled(CSurface& surface, int width, int height, std::uint32_t colour) {
  if (surface.CreateFilled(width, height, colour) != CSurface::kOk) {
    throw std::runtime_error("surface");
  }
}

void MakeSheetPicture(CSurface& surface, int width, int height) {
  Allocate(surface, width, height);
  static constexpr std::uint32_t kBands[4] = {0xFFE05050u, 0xFF50B050u, 0xFF5070E0u, 0xFFE0C040u};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Four equal bands: with a height of 120, row 30 gives 30 x 4 / 120 = 1. Grid, diagonal and
      // the inverted patches then go over them in that order.
      std::uint32_t c = kBands[(y * 4 / height) & 3];
      if (x % 20 == 0 || y % 20 == 0) c = 0xFFFFFFFFu;
      if (x * height / width == y) c = 0xFF000000u;
      if (x < width / 2 && y % 40 < 20 && x % 40 < 20) c ^= 0x00303030u;
      surface.GetRow(y)[x] = c;
    }
  }
}

}  // namespace effect_tests
