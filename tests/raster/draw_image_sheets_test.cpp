// Contact sheets of DrawImage: a small picture with an alpha gradient drawn onto a patterned
// background in every blend mode (columns) at opacity 1.0 and 0.5, with smoothing off and on,
// with and without a tint (rows), one sheet per placement, each against its golden picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "compositing_test_support.h"
#include "golden_support.h"
#include "raster/draw_image.h"

namespace {

using compositing_tests::Placement;
using kernel_tests::Fill;
using Pixel = std::uint32_t;

constexpr int kPicture = 12;
constexpr int kCell = 24;
constexpr int kRows = 8;
constexpr int kDissolve = 24;
constexpr Pixel kTint = 0xC0FF8040u;

// Colour ramps, and alpha rising from 0 at the left column to 255 at the right one.
void MakePicture(CSurface& picture) {
  Fill(picture, kPicture, kPicture, [](int x, int y) {
    const Pixel alpha = x == kPicture - 1 ? 255u : static_cast<Pixel>(x * 23);
    return alpha << 24 | static_cast<Pixel>(x * 21) << 16 | static_cast<Pixel>(255 - y * 21) << 8 | 128u;
  });
  picture.SetHasAlpha(true);
}

// The same background in every cell: four flat quarters, dark, light, saturated and grey, so
// that every mode shows against each kind of destination.
Pixel Background(int x, int y) {
  constexpr Pixel kQuarters[4] = {0xFF30204Au, 0xFFE8E0C8u, 0xFF20A0E0u, 0xFF808080u};
  const int right = (x % kCell) >= kCell / 2 ? 1 : 0;
  const int lower = (y % kCell) >= kCell / 2 ? 1 : 0;
  return kQuarters[right + 2 * lower];
}

struct CSheet {
  const char* file;
  double x;  // the picture's offset inside its cell
  double y;
  double scale;
  double degrees;
  bool flipH;
};

constexpr CSheet kSheets[] = {
    {"draw_image_translated.png", 5.5, 6.0, 1.0, 0.0, false},
    {"draw_image_scaled.png", 3.0, 3.0, 1.5, 0.0, false},
    {"draw_image_rotated.png", 4.0, 8.0, 1.0, 30.0, false},
    {"draw_image_flipped.png", 6.0, 6.0, 1.0, 0.0, true},
};

// Draws one sheet. Dissolve's column stays background: its pattern follows buffer addresses.
void DrawSheet(const CSheet& sheet, CSurface& out) {
  CSurface picture;
  MakePicture(picture);
  Fill(out, kBlendModeCount * kCell, kRows * kCell, Background);
  for (int mode = 1; mode <= kBlendModeCount; ++mode) {
    if (mode == kDissolve) continue;
    for (int row = 0; row < kRows; ++row) {
      const double opacity = row < 4 ? 1.0 : 0.5;
      const bool smooth = (row / 2) % 2 == 1;
      const Pixel tint = row % 2 == 1 ? kTint : kNoTint;
      const CIntRect cell{(mode - 1) * kCell, row * kCell, mode * kCell, (row + 1) * kCell};
      const CTransform2D transform =
          Placement(cell.left + sheet.x, cell.top + sheet.y, sheet.scale, sheet.scale,
                    sheet.degrees, opacity);
      DrawImage(out, picture, transform, nullptr, &cell, mode, smooth, sheet.flipH, false, tint);
    }
  }
}

// Every kernel form draws the same sheets.
TEST(DrawImageSheets, MatchTheirGoldensInEveryForm) {
  for (EKernelForm form : kernel_tests::AvailableForms()) {
    const kernel_tests::CFormScope scope(form);
    for (const CSheet& sheet : kSheets) {
      CSurface out;
      DrawSheet(sheet, out);
      EXPECT_EQ(compositing_tests::CompareWithGolden(out, sheet.file), "")
          << sheet.file << " " << kernel_tests::FormName(form);
    }
  }
}

// Spot values inside the translated sheet (picture at (6, 6) of its cell, no smoothing), where
// the picture's right column is opaque.
TEST(DrawImageSheets, TranslatedSheetHoldsTheOperatorSpotValues) {
  CSurface out;
  DrawSheet(kSheets[0], out);
  CSurface picture;
  MakePicture(picture);
  const auto at = [&](int mode, int row, int px, int py) {
    return out.GetRow(row * kCell + 6 + py)[(mode - 1) * kCell + 6 + px];
  };
  const auto background = [](int px, int py) { return Background(6 + px, 6 + py); };
  const auto channel = [](Pixel p, int shift) { return static_cast<int>((p >> shift) & 0xFF); };
  for (int py = 0; py < kPicture; ++py) {
    const Pixel s = picture.GetRow(py)[kPicture - 1];
    const Pixel d = background(kPicture - 1, py);
    // Normal copies the opaque pixel; Linear burn gives max(d + s - 255, 0); Darken the minimum.
    EXPECT_EQ(at(1, 0, kPicture - 1, py), s);
    for (int shift = 0; shift < 24; shift += 8) {
      EXPECT_EQ(channel(at(17, 0, kPicture - 1, py), shift),
                std::max(channel(d, shift) + channel(s, shift) - 255, 0));
      EXPECT_EQ(channel(at(18, 0, kPicture - 1, py), shift), std::min(channel(d, shift), channel(s, shift)));
    }
    // The clear left column leaves the background in every mode but the Multiply, Screen and
    // Overlay kernels, which have no shortcut for clear pixels.
    for (int mode = 1; mode <= kBlendModeCount; ++mode) {
      if (mode < 4 || mode > 6) {
        EXPECT_EQ(at(mode, 0, 0, py), background(0, py)) << mode;
      }
    }
  }
}

}  // namespace
