// The outline decor: which pieces each style builds and where, the pixels the styles compute,
// the adaptive pieces of a scaled outline, and a golden sheet of the eleven styles.

#include <gtest/gtest.h>

#include <set>

#include "decor/library/image.h"
#include "decor/library/outline.h"
#include "raster/surface.h"
#include "tests/decor/core/decor_test_support.h"
#include "tests/fatal_reports.h"
#include "tests/support/golden_pictures.h"

namespace {

constexpr std::uint32_t kPaper = 0xFF808080u;
constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFFu;

std::unique_ptr<COutline> ShownOutline(int width, int height, int style, std::uint32_t colour,
                                       int thick, int part = kOutlinePartAll,
                                       bool adaptive = false) {
  auto outline = std::make_unique<COutline>(0, 0, 0, width, height, style, colour, thick, part, 1,
                                            0, adaptive);
  outline->Start();
  outline->Appear();
  return outline;
}

std::set<std::string> PieceNames(const CDecor& outline) {
  std::set<std::string> names;
  for (const auto& entry : outline.GetChildren()) names.insert(entry.first);
  return names;
}

const CSurface& PiecePicture(CDecor& outline, const std::string& name) {
  return *static_cast<CImageBase*>(outline.FindDescendant(name))->GetSurface();
}

// Draws the outline with its origin at (offset, offset) on a sheet of paper.
std::unique_ptr<CSurface> DrawOn(CDecor& outline, int width, int height, int offset) {
  auto target = decor_test::MakeSurface(width, height, kPaper);
  CTransform2D shift;
  shift.matrix.m20 = offset;
  shift.matrix.m21 = offset;
  outline.Draw(*target, shift, nullptr);
  return target;
}

}  // namespace

TEST(OutlineTest, StyleNames) {
  const char* kNames[] = {"None",      "Vivide",      "Fade",       "Noise",
                          "Round",     "Emboss",      "FadeShadow", "VivideShadow",
                          "FadeInner", "VivideInner", "Flicker"};
  for (int code = kOutlineNone; code <= kOutlineFlicker; ++code)
    EXPECT_EQ(OutlineStyleFromName(kNames[code - 1]), code) << kNames[code - 1];
  EXPECT_EQ(OutlineStyleFromName("fade"), 0);
  EXPECT_EQ(OutlineStyleFromName(""), 0);
}

// A "Vivide" border 4 wide around 100 x 50 covers x -4 to 104 and y -4 to 54 in its colour and
// leaves the rectangle itself empty.
TEST(OutlineTest, VivideFrameSurroundsTheRectangle) {
  auto outline = ShownOutline(100, 50, kOutlineVivide, 0xFF00FF00u, 4);
  const auto sheet = DrawOn(*outline, 120, 70, 10);
  const CIntRect border(-4, -4, 104, 54);
  const CIntRect inside(0, 0, 100, 50);
  for (int y = 0; y < 70; ++y) {
    for (int x = 0; x < 120; ++x) {
      const bool painted = border.Contains(x - 10, y - 10) && !inside.Contains(x - 10, y - 10);
      ASSERT_EQ(sheet->GetPixel(x, y), painted ? 0xFF00FF00u : kPaper) << x - 10 << ", " << y - 10;
    }
  }
}

// "Fade" 12 wide in white: the alpha at distance k from the rectangle, on a side and along a
// corner's diagonal axis; the outermost pixels are clear.
TEST(OutlineTest, FadeFallsOffWithTheDistance) {
  auto outline = ShownOutline(30, 20, kOutlineFade, kOpaqueWhite, 12);
  EXPECT_EQ(PieceNames(*outline),
            (std::set<std::string>{"Bottom", "BottomLeft", "BottomRight", "Left", "Right", "Top",
                                   "TopLeft", "TopRight"}));
  struct SDistance {
    int k;
    std::uint32_t alpha;
  };
  constexpr SDistance kDistances[] = {{1, 221}, {2, 189}, {6, 74}, {12, 0}};
  const CSurface& top = PiecePicture(*outline, "Top");
  const CSurface& left = PiecePicture(*outline, "Left");
  const CSurface& bottom = PiecePicture(*outline, "Bottom");
  for (const SDistance& d : kDistances) {
    EXPECT_EQ(top.GetPixel(5, 12 - d.k), d.alpha << 24 | 0xFFFFFFu) << d.k;
    EXPECT_EQ(left.GetPixel(12 - d.k, 5) >> 24, d.alpha) << d.k;
    EXPECT_EQ(bottom.GetPixel(5, d.k - 1) >> 24, d.alpha) << d.k;
  }
  EXPECT_TRUE(top.HasAlpha());
  EXPECT_EQ(PiecePicture(*outline, "TopLeft").GetPixel(0, 0) >> 24, 0u);
}

// Thickness 1 leaves every pixel of a "Fade" border clear.
TEST(OutlineTest, FadeOfThicknessOneIsClear) {
  auto outline = ShownOutline(5, 4, kOutlineFade, kOpaqueWhite, 1);
  ASSERT_EQ(outline->GetChildren().size(), 8u);
  for (const auto& entry : outline->GetChildren()) {
    const CSurface& piece = PiecePicture(*outline, entry.first);
    for (int y = 0; y < piece.GetHeight(); ++y) {
      for (int x = 0; x < piece.GetWidth(); ++x)
        ASSERT_EQ(piece.GetPixel(x, y) >> 24, 0u) << entry.first;
    }
  }
}

// No thickness, a negative one, a transparent colour and the style "None" build nothing; a
// "FadeShadow" or "VivideShadow" on a rectangle 1 pixel wide has no room for its shadow.
TEST(OutlineTest, CasesThatBuildNoPieces) {
  struct SCase {
    int width, height, style;
    std::uint32_t colour;
    int thick;
  };
  constexpr SCase kCases[] = {
      {10, 10, kOutlineFade, kOpaqueWhite, 0},      {10, 10, kOutlineVivide, kOpaqueWhite, -3},
      {10, 10, kOutlineFade, 0x00FFFFFFu, 4},       {10, 10, kOutlineNone, kOpaqueWhite, 4},
      {1, 10, kOutlineFadeShadow, kOpaqueWhite, 4}, {1, 10, kOutlineVivideShadow, kOpaqueWhite, 4},
      {0, 10, kOutlineFlicker, kOpaqueWhite, 4},    {10, 0, kOutlineEmboss, kOpaqueWhite, 4},
  };
  for (const SCase& c : kCases) {
    auto outline = ShownOutline(c.width, c.height, c.style, c.colour, c.thick);
    EXPECT_TRUE(outline->GetChildren().empty()) << c.style << " thick " << c.thick;
  }
}

// An unknown style code is an internal error.
TEST(OutlineTest, UnknownStyleIsAnInternalError) {
  COutline outline(0, 0, 0, 10, 10, 12, kOpaqueWhite, 4, kOutlinePartAll, 1, 0, false);
  EXPECT_EQ(velmora_test::FatalReports([&] { outline.Start(); }),
            std::vector<std::string>{"Internal Error 20307-118"});
}

// "Noise" draws from a generator seeded by the size: equal sizes give equal speckles.
TEST(OutlineTest, NoiseRepeatsForEqualSizes) {
  auto first = ShownOutline(30, 20, kOutlineNoise, kOpaqueWhite, 6);
  auto second = ShownOutline(30, 20, kOutlineNoise, kOpaqueWhite, 6);
  auto other = ShownOutline(31, 20, kOutlineNoise, kOpaqueWhite, 6);
  const auto a = DrawOn(*first, 50, 40, 10);
  EXPECT_EQ(velmora_test::PictureDifference(*a, *DrawOn(*second, 50, 40, 10)), "");
  EXPECT_NE(velmora_test::PictureDifference(*a, *DrawOn(*other, 50, 40, 10)), "");
}

// "Flicker" with the parts "Top,Left" builds those two sides and the corner between them.
TEST(OutlineTest, FlickerBuildsOnlyTheChosenSides) {
  auto outline =
      ShownOutline(40, 30, kOutlineFlicker, kOpaqueWhite, 6, kOutlinePartTop | kOutlinePartLeft);
  EXPECT_EQ(PieceNames(*outline), (std::set<std::string>{"Left", "Top", "TopLeft"}));
  // The corner's pixels on the sides' inner lines are cleared, the corner pixel itself not
  // necessarily; the sides' pixels on the rectangle's corner are cleared.
  EXPECT_EQ(PiecePicture(*outline, "Left").GetPixel(5, 0) >> 24, 0u);
  EXPECT_EQ(PiecePicture(*outline, "Top").GetPixel(0, 5) >> 24, 0u);
  EXPECT_EQ(PiecePicture(*outline, "TopLeft").GetPixel(0, 5) >> 24, 0u);
  EXPECT_EQ(PiecePicture(*outline, "TopLeft").GetPixel(5, 0) >> 24, 0u);
  // Between its flickering lines a side is the full colour.
  EXPECT_EQ(PiecePicture(*outline, "Left").GetPixel(2, 10), kOpaqueWhite);
}

// An adaptive "Vivide" border 4 wide around 100 x 50, scaled by 2, keeps its thickness on
// screen: its top band runs from x -4 to 204, 4 pixels high.
TEST(OutlineTest, AdaptivePiecesKeepTheirThickness) {
  auto outline = ShownOutline(100, 50, kOutlineVivide, 0xFF00FF00u, 4, kOutlinePartAll, true);
  outline->SetScale(2.0, 2.0);
  const auto sheet = DrawOn(*outline, 240, 140, 10);
  auto painted = [&](int x, int y) { return sheet->GetPixel(10 + x, 10 + y) == 0xFF00FF00u; };
  EXPECT_TRUE(painted(-4, -4));
  EXPECT_TRUE(painted(203, -1));
  EXPECT_FALSE(painted(-5, -2));
  EXPECT_FALSE(painted(204, -2));
  EXPECT_FALSE(painted(100, -5));
  EXPECT_FALSE(painted(100, 0));
  // The bottom band lies below the scaled rectangle, the right one beside it.
  EXPECT_TRUE(painted(100, 100));
  EXPECT_TRUE(painted(100, 103));
  EXPECT_FALSE(painted(100, 104));
  EXPECT_TRUE(painted(203, 50));
  EXPECT_FALSE(painted(204, 50));
  EXPECT_FALSE(painted(199, 50));
}

// The eleven styles around a 40 x 24 rectangle, 8 wide, in a light colour on grey paper, one
// per cell of a 4 x 3 sheet in the order of their codes.
TEST(OutlineTest, GoldenSheetOfTheStyles) {
  constexpr int kCellWidth = 64, kCellHeight = 48;
  CSurface sheet;
  sheet.CreateFilled(4 * kCellWidth, 3 * kCellHeight, kPaper);
  for (int code = kOutlineNone; code <= kOutlineFlicker; ++code) {
    auto outline = ShownOutline(40, 24, code, 0xFFFFE080u, 8);
    const int cell = code - 1;
    CTransform2D place;
    place.matrix.m20 = (cell % 4) * kCellWidth + 12;
    place.matrix.m21 = (cell / 4) * kCellHeight + 12;
    outline->Draw(sheet, place, nullptr);
  }
  EXPECT_EQ(velmora_test::CompareWithGolden(sheet, "decor/library/goldens/outline_styles.png"), "");
}

// An adaptive piece is drawn at its parents' opacity times its own: a quarter of green over
// grey paper here.
TEST(OutlineTest, AdaptivePiecesTakeTheirParentsOpacity) {
  auto outline = ShownOutline(20, 10, kOutlineVivide, 0xFF00FF00u, 4, kOutlinePartAll, true);
  outline->SetOpacity(0.5);
  outline->FindDescendant("Top")->SetOpacity(0.5);
  const auto sheet = DrawOn(*outline, 40, 30, 10);
  const std::uint32_t pixel = sheet->GetPixel(20, 8);
  EXPECT_NEAR(static_cast<int>(pixel >> 16 & 0xFF), 0x80 * 3 / 4, 2);
  EXPECT_NEAR(static_cast<int>(pixel >> 8 & 0xFF), (0xFF + 0x80 * 3) / 4, 2);
}
