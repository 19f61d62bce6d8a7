// Golden contact sheets: every transition at five progress values in picture and colour mode,
// the three warp effects and the quad drawers, compared exactly with the committed pictures.
// VELMORA_UPDATE_GOLDENS=1 rewrites them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "effects_test_support.h"
#include "foundation/math2d.h"
#include "raster/draw_image.h"
#include "raster/quads.h"
#include "raster/surface.h"
#include "raster/transition_renderer.h"
#include "raster/warp_effects.h"
#include "tests/support/golden_pictures.h"

using effect_tests::MakeFilled;
using velmora_test::CompareWithGolden;

namespace {

// Draws effects into large sheets and compares each sheet with a stored picture. A transition
// sheet is a grid: the name list gives the rows, and progress and mode give the columns. A naming
// function runs the same arithmetic backwards, so that a differing pixel can be reported by effect
// and cell. Layout, colours, seed and list order are therefore all part of the stored pictures,
// and changing one of them means rewriting those. The warps and quads use the same comparison with
// panels placed by hand.
constexpr int kImageWidth = 160;
constexpr int kImageHeight = 120;
// Since the clip covers the whole cell, an effect that strays outside its picture shows up in this
// border.
constexpr int kMargin = 8;
// A cell is 160 + 16 = 176 wide and 120 + 16 = 136 high.
constexpr int kCellWidth = kImageWidth + 2 * kMargin;
constexpr int kCellHeight = kImageHeight + 2 * kMargin;
constexpr double kProgress[] = {0.0, 0.25, 0.5, 0.75, 1.0};
constexpr std::uint32_t kSheetBackground = 0xFF202020u;
constexpr std::uint32_t kColour = 0xFFE08020u;
constexpr std::uint32_t kSeed = 12345;

// One row per effect, ten cells: the picture at the five progress values, then the colour.
void DrawTransitionSheet(const std::vector<std::string>& names, CSurface& sheet) {
  CSurface picture;
  effect_tests::MakeSheetPicture(picture, kImageWidth, kImageHeight);
  // Creates the sheet, so callers pass an empty surface. The 48 wipes give 1760 x 6528 pixels.
  MakeFilled(sheet, 10 * kCellWidth, static_cast<int>(names.size()) * kCellHeight,
             kSheetBackground);
  // Stands in for the picture's size in colour mode, where no picture is passed.
  const CIntRect imageRect(0, 0, kImageWidth, kImageHeight);
  for (std::size_t row = 0; row < names.size(); ++row) {
    const CTransitionEntry* entry = FindTransition(names[row]);
    // Stops before the null entry is used below. The assertion leaves only this function, which
    // has to return void for it; the calling test goes on.
    ASSERT_NE(entry, nullptr) << names[row];
    for (int column = 0; column < 10; ++column) {
      // Columns 0 to 4 show the picture and 5 to 9 the colour; column % 5 picks the progress in
      // both halves, so column 7 is the colour at 0.5.
      const bool colourMode = column >= 5;
      const int cellX = column * kCellWidth;
      const int cellY = static_cast<int>(row) * kCellHeight;
      // Keeps each effect from drawing into the neighbouring cells.
      const CIntRect clip(cellX, cellY, cellX + kCellWidth, cellY + kCellHeight);
      CTransform2D transform;
      transform.matrix.m20 = cellX + kMargin;
      transform.matrix.m21 = cellY + kMargin;
      // A new renderer with the same seed for each cell keeps random effects independent of the
      // cells drawn before. The call gets either the picture and 255, or no picture, the rectangle
      // and the colour.
      CTransitionRenderer renderer(kSeed);
      (renderer.*entry->function)(sheet, transform, colourMode ? nullptr : &picture,
                                  colourMode ? &imageRect : nullptr, &clip, kProgress[column % 5],
                                  1, false, kNoTint, colourMode ? kColour : 255u);
    }
  }
}

// The cell of a transition sheet: the effect (row), the progress and the mode (column).
velmora_test::CellNamer TransitionCells(const std::vector<std::string>& names) {
  // The returned function holds a reference to the list, so the list must outlive it. The callers
  // pass the lists defined at file level, not temporaries.
  return [&names](int x, int y) {
    // For the wipes, pixel 1000, 300 is in column 1000 / 176 = 5 and row 300 / 136 = 2, which
    // reads "LinearLeft at 0.00, colour". The text of the progress is cut to four characters.
    const int column = x / kCellWidth;
    return names[static_cast<std::size_t>(y / kCellHeight)] + " at " +
           std::to_string(kProgress[column % 5]).substr(0, 4) +
           (column >= 5 ? ", colour" : ", picture");
  };
}

// The position in the list is the row in the sheet, so reordering or inserting names moves cells
// and no longer matches the stored picture. The same holds for the two lists below.
const std::vector<std::string> kWipes = {
    "LinearDown",      "LinearUp",       "LinearLeft",       "LinearRight",
    "LinearTopLeft",   "LinearTopRight", "LinearBottomLeft", "LinearBottomRight",
    "RectCenter",      "RectTopLeft",    "RectTopRight",     "RectBottomLeft",
    "RectBottomRight", "BoxCenter",      "BoxTopLeft",       "BoxTopRight",
    "BoxBottomLeft",   "BoxBottomRight", "CircleTop",        "CircleBottom",
    "CircleLeft",      "CircleRight",    "CircleCenter",     "HoleTop",
    "HoleBottom",      "HoleLeft",       "HoleRight",        "HoleCenter",
    "BlindRight",      "BlindLeft",      "BlindUp",          "BlindDown",
    "BlindSlant",      "CurtainLeft",    "CurtainRight",     "CurtainUp",
    "CurtainDown",     "TerecoH",        "TerecoV",          "TerecoHDouble",
    "TerecoVDouble",   "FanCenter",      "FanTop",           "FanBottom",
    "FanLeft",         "FanRight",       "FanCenterDouble",  "TileLeftTop"};
const std::vector<std::string> kDistortions = {
    "TurnH",     "TurnV",       "FatH",         "FatV",        "SlimH",     "SlimV", "Wave",
    "WaveSmall", "TensileLeft", "TensileRight", "TensileDown", "TensileUp", "Mosaic"};
const std::vector<std::string> kRandom = {
    "ShakeHLine",   "ShakeVLine",    "ShakeRect",    "ScratchDown", "ScratchUp", "ScratchLeft",
    "ScratchRight", "DitherRegular", "DitherRandom", "ShaveAll",    "ShaveDown", "ShaveUp",
    "ShaveLeft",    "ShaveRight",    "ShaveCircle",  "ShaveHole",   "SlashH",    "SlashV"};

// A 256 x 256 texture of 32-pixel squares with lines, for the warps.
void MakeWarpTexture(CSurface& texture) {
  MakeFilled(texture, 256, 256, 0);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      // Later lines win over earlier ones: the squares first, then the red lines at each 64th
      // pixel, and last the green square, which covers the lines in its corner. That one odd
      // square shows which way a warped or mirrored texture is turned.
      std::uint32_t c = ((x / 32 + y / 32) & 1) ? 0xFF3060C0u : 0xFFE0E0E0u;
      if (x % 64 == 0 || y % 64 == 0) c = 0xFFC03030u;
      if (x < 32 && y < 32) c = 0xFF30C030u;
      texture.GetRow(y)[x] = c;
    }
}

}  // namespace

TEST(EffectGoldens, SheetsCoverEveryTransitionOnce) {
  // The lists hold 48 + 13 + 18 = 79 names. A transition added to the table but to none of the
  // lists makes the sizes differ.
  EXPECT_EQ(kWipes.size() + kDistortions.size() + kRandom.size(), GetTransitionTable().size());
  // A misspelt or removed name is reported here by itself, before one looks at a sheet.
  for (const auto* list : {&kWipes, &kDistortions, &kRandom})
    for (const std::string& name : *list) EXPECT_NE(FindTransition(name), nullptr) << name;
}

TEST(EffectGoldens, WipeTransitions) {
  CSurface sheet;
  DrawTransitionSheet(kWipes, sheet);
  EXPECT_EQ(CompareWithGolden(sheet, "raster/goldens/effects/transitions_wipe.png",
                              TransitionCells(kWipes)),
            "");
}

TEST(EffectGoldens, DistortTransitions) {
  CSurface sheet;
  DrawTransitionSheet(kDistortions, sheet);
  EXPECT_EQ(CompareWithGolden(sheet, "raster/goldens/effects/transitions_distort.png",
                              TransitionCells(kDistortions)),
            "");
}

TEST(EffectGoldens, RandomTransitions) {
  CSurface sheet;
  DrawTransitionSheet(kRandom, sheet);
  EXPECT_EQ(CompareWithGolden(sheet, "raster/goldens/effects/transitions_random.png",
                              TransitionCells(kRandom)),
            "");
}

// The cylinder, plane and sphere side by side, each over a 320 x 240 area, at the angles and
// offsets the effect decors pass after some time.
TEST(EffectGoldens, Warps) {
  CSurface texture;
  MakeWarpTexture(texture);
  CSurface sheet;
  // Each panel is 320 + 2 x 4 = 328 wide and 240 + 2 x 4 = 248 high, so the panels start at x = 4,
  // 332 and 660.
  MakeFilled(sheet, 3 * 328, 248, kSheetBackground);
  DrawCylinderWarp(sheet, 4, 4, texture, nullptr, 320, 240, 0, 0, 20, 20);
  DrawPlaneWarp(sheet, 332, 4, texture, nullptr, 320, 240, 0, 0, 0, 20);
  DrawSphereWarp(sheet, 660, 4, texture, nullptr, 320, 240, 90, 30, 0, 0);
  // Listed in the order of the three draws; x / 328 gives the panel, and the limit of 2 keeps the
  // index inside the array.
  const char* const kWarps[] = {"cylinder", "plane", "sphere"};
  EXPECT_EQ(
      CompareWithGolden(sheet, "raster/goldens/effects/warps.png",
                        [&](int x, int) { return std::string(kWarps[std::min(x / 328, 2)]); }),
      "");
}

// One row of quads: solid, Gouraud, textured, smooth, Gouraud-textured and tinted, each a
// rotated square and a triangle.
TEST(EffectGoldens, Quads) {
  CSurface texture;
  MakeWarpTexture(texture);
  CSurface sheet;
  MakeFilled(sheet, 6 * 100, 200, kSheetBackground);
  // Converts to 16.16 fixed point, the unit of the quad drawers: 50 becomes 3276800.
  const auto P = [](double x, double y) {
    return CIntPoint(static_cast<int>(x * 65536), static_cast<int>(y * 65536));
  };
  // The top left 128 x 128 pixels of the texture, going round from the top left corner. The
  // corners pair up by index with those of the quads below.
  const CIntPoint s[4] = {P(0, 0), P(128, 0), P(128, 128), P(0, 128)};
  for (int panel = 0; panel < 6; ++panel) {
    const double ox = panel * 100;
    // A square standing on its corner: top, right, bottom, left.
    const CIntPoint d[4] = {P(ox + 50, 5), P(ox + 95, 50), P(ox + 50, 95), P(ox + 5, 50)};
    // The last two corners coincide, which folds the quad into a triangle. In the Gouraud panels
    // the third and fourth colour thus meet in one point.
    const CIntPoint t[4] = {P(ox + 10, 110), P(ox + 90, 120), P(ox + 30, 190), P(ox + 30, 190)};
    for (const CIntPoint* q : {d, t}) {
      switch (panel) {
        // The strength 0xC0 is part of the colour, so the sheet's background shows through.
        case 0: FillQuad(sheet, q[0], q[1], q[2], q[3], nullptr, 0xC0F0A020u, 1); break;
        case 1:
          FillQuadGouraud(sheet, q[0], q[1], q[2], q[3], nullptr, 0xFFFF0000u, 0xFF00FF00u,
                          0xFF0000FFu, 0xFFFFFFFFu, 255, 1);
          break;
        case 2:
          DrawTexturedQuad(sheet, q[0], q[1], q[2], q[3], nullptr, texture, s[0], s[1], s[2], s[3],
                           255, 1);
          break;
        case 3:
          // Drawn at 200 instead of 255, so this panel also exercises partial opacity together
          // with smoothing.
          DrawTexturedQuadSmooth(sheet, q[0], q[1], q[2], q[3], nullptr, texture, s[0], s[1], s[2],
                                 s[3], 200, 1);
          break;
        case 4:
          DrawTexturedQuadGouraud(sheet, q[0], q[1], q[2], q[3], nullptr, texture, s[0], s[1], s[2],
                                  s[3], 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu, 255, 1);
          break;
        case 5:
          // There is no opacity argument here; the tint's top byte 0xA0 is the only strength
          // given.
          DrawTexturedQuadTinted(sheet, q[0], q[1], q[2], q[3], nullptr, texture, s[0], s[1], s[2],
                                 s[3], 0xA0FFC040u, 1);
          break;
      }
    }
  }
  // Must follow the order of the switch above, since the panel number indexes both.
  const char* const kPanels[] = {"solid",  "Gouraud",          "textured",
                                 "smooth", "Gouraud-textured", "tinted"};
  EXPECT_EQ(CompareWithGolden(sheet, "raster/goldens/effects/quads.png",
                              [&](int x, int y) {
                                return std::string(kPanels[x / 100]) +
                                       (y < 100 ? " square" : " triangle");
                              }),
            "");
}
