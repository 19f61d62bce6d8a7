// Contact sheets of DrawImage: a small picture with an alpha gradient drawn onto a patterned
// background in every blend mode (columns) at opacity 1.0 and 0.5, with smoothing off and on,
// with and without a tint (rows), one sheet per placement, each against its golden picture.

#include <gtest/gtest.h>

#include <string>

#include "compositing_test_support.h"
#include "raster/draw_image.h"
#include "tests/support/golden_pictures.h"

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
    return alpha << 24 | static_cast<Pixel>(x * 21) << 16 | static_cast<Pixel>(255 - y * 21) << 8 |
           128u;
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

// What a row of a sheet varies: opacity 1.0 in the upper four rows, 0.5 below; smoothing in every
// other pair of rows; the tint in every other row.
struct CRowStyle {
  double opacity;
  bool smooth;
  Pixel tint;
};

CRowStyle RowStyle(int row) {
  return {row < 4 ? 1.0 : 0.5, (row / 2) % 2 == 1, row % 2 == 1 ? kTint : kNoTint};
}

// Draws one sheet. Dissolve's column stays background: its pattern follows buffer addresses.
void DrawSheet(const CSheet& sheet, CSurface& out) {
  CSurface picture;
  MakePicture(picture);
  Fill(out, kBlendModeCount * kCell, kRows * kCell, Background);
  for (int mode = 1; mode <= kBlendModeCount; ++mode) {
    if (mode == kDissolve) continue;
    for (int row = 0; row < kRows; ++row) {
      const CRowStyle style = RowStyle(row);
      const CIntRect cell{(mode - 1) * kCell, row * kCell, mode * kCell, (row + 1) * kCell};
      const CTransform2D transform = Placement(cell.left + sheet.x, cell.top + sheet.y, sheet.scale,
                                               sheet.scale, sheet.degrees, style.opacity);
      DrawImage(out, picture, transform, nullptr, &cell, mode, style.smooth, sheet.flipH, false,
                style.tint);
    }
  }
}

// The cell of a sheet: the blend mode (column) and the row's opacity, smoothing and tint.
std::string SheetCell(int x, int y) {
  const CRowStyle style = RowStyle(y / kCell);
  return GetBlendModeName(x / kCell + 1) +
         std::string(style.opacity == 1.0 ? ", opacity 1.0" : ", opacity 0.5") +
         (style.smooth ? ", smooth" : "") + (style.tint != kNoTint ? ", tinted" : "");
}

// Every kernel form draws the same sheets.
TEST(DrawImageSheets, MatchTheirGoldensInEveryForm) {
  for (EKernelForm form : kernel_tests::AvailableForms()) {
    const kernel_tests::CFormScope scope(form);
    for (const CSheet& sheet : kSheets) {
      CSurface out;
      DrawSheet(sheet, out);
      EXPECT_EQ(velmora_test::CompareWithGolden(out, std::string("raster/goldens/") + sheet.file,
                                                SheetCell),
                "")
          << kernel_tests::FormName(form);
    }
  }
}

// Spot values inside the translated sheet (picture at (6, 6) of its cell, no smoothing) on the
// picture's right column, which is opaque: red 11 x 21 = 231, green 255 - 21 y, blue 128, over
// the light quarter 0xE8E0C8 in rows 0-5 and the grey quarter 0x808080 below. Linear burn gives
// max(d + s - 255, 0) per channel, Darken the minimum.
TEST(DrawImageSheets, TranslatedSheetHoldsTheOperatorSpotValues) {
  struct CSpot {
    int y;  // row of the picture
    Pixel normal;
    Pixel linearBurn;  // colour channels only
    Pixel darken;
  };
  constexpr CSpot kSpots[] = {
      {0, 0xFFE7FF80u, 0xD0E049u, 0xE7E080u},
      {5, 0xFFE79680u, 0xD07749u, 0xE79680u},
      {6, 0xFFE78180u, 0x680201u, 0x808080u},
      {11, 0xFFE71880u, 0x680001u, 0x801880u},
  };
  CSurface out;
  DrawSheet(kSheets[0], out);
  const auto at = [&](int mode, int px, int py) {
    return out.GetRow(6 + py)[(mode - 1) * kCell + 6 + px];
  };
  for (const CSpot& spot : kSpots) {
    EXPECT_EQ(at(1, kPicture - 1, spot.y), spot.normal) << spot.y;
    EXPECT_EQ(at(17, kPicture - 1, spot.y) & 0x00FFFFFFu, spot.linearBurn) << spot.y;
    EXPECT_EQ(at(18, kPicture - 1, spot.y) & 0x00FFFFFFu, spot.darken) << spot.y;
  }
  // The clear left column leaves the background in every mode but the Multiply, Screen and
  // Overlay kernels, which have no shortcut for clear pixels.
  for (int py = 0; py < kPicture; ++py) {
    for (int mode = 1; mode <= kBlendModeCount; ++mode) {
      if (mode < 4 || mode > 6) {
        EXPECT_EQ(at(mode, 0, py), Background(6, 6 + py)) << mode;
      }
    }
  }
}

}  // namespace
