// Pixels, lines and curves: direct and through blend modes.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <set>
#include <utility>

#include "compositing_test_support.h"
#include "raster/color_fill.h"
#include "raster/curve_drawing.h"
#include "raster/draw_primitives.h"
#include "raster/pixel_operator.h"
#include "tests/support/golden_pictures.h"

namespace {

using kernel_tests::Fill;
using Pixel = std::uint32_t;
using PixelSet = std::set<std::pair<int, int>>;

// The pixels of the picture that differ from the background.
PixelSet Touched(const CSurface& s, Pixel background) {
  PixelSet touched;
  for (int y = 0; y < s.GetHeight(); ++y) {
    for (int x = 0; x < s.GetWidth(); ++x) {
      if (s.GetRow(y)[x] != background) touched.insert({x, y});
    }
  }
  return touched;
}

void Clear(CSurface& s, int width, int height, Pixel colour = 0) {
  Fill(s, width, height, [colour](int, int) { return colour; });
}

TEST(SegmentIntersectsRect, AnswersWhetherAnyPartIsInside) {
  struct Case {
    int x1, y1, x2, y2;
    bool inside;
  };
  constexpr Case kCases[] = {
      {-10, -10, -1, 50, false}, {-10, 50, 10, 50, true},  {5, 5, 6, 6, true},
      {-5, 120, 120, -5, true},  {-5, 80, 20, 140, true},  {100, 0, 100, 99, false},
      {99, 99, 200, 300, true},  {50, -20, 60, -1, false}, {-30, 10, 10, -30, false},
  };
  const CIntRect area{0, 0, 100, 100};
  for (const Case& c : kCases) {
    EXPECT_EQ(SegmentIntersectsRect(c.x1, c.y1, c.x2, c.y2, area), c.inside)
        << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
}

// Coordinates far beyond the picture neither overflow nor draw outside it.
TEST(DrawLineOpaque, HugeCoordinatesStayDefined) {
  CSurface dst;
  Clear(dst, 12, 12);
  EXPECT_TRUE(SegmentIntersectsRect(-2000000000, 5, 2000000000, 6, CIntRect{0, 0, 12, 12}));
  EXPECT_FALSE(SegmentIntersectsRect(-2000000000, -2000000000, 2000000000, -1900000000,
                                     CIntRect{0, 0, 12, 12}));
  DrawLineOpaque(dst, -1e9, 5.0, 1e9, 5.4, 0xFFFFFFFFu, nullptr);
  DrawLineOpaque(dst, -3e9, -1e12, 4e9, 1e12, 0xFFFFFFFFu, nullptr);
  DrawLine(dst, -1e9, 2.0, 1e9, 9.0, 0xFFFFFFFFu, nullptr, 1, true);
  DrawLine(dst, 3.0, -1e9, 4.0, 1e9, 0xFFFFFFFFu, nullptr, 2, false);
  EXPECT_FALSE(Touched(dst, 0).empty());
}

// A walk that starts where the line enters the picture draws exactly what the walk over every
// point of the line draws there. Each line of the sweep (all octants, exact diagonals, ends
// outside, on the edges and inside) is drawn once with all of its points inside a larger
// picture and once clipped to a 12x9 window of it.
TEST(DrawLine, ClippedWalksDrawWhatTheFullWalkDraws) {
  using Draw = void (*)(CSurface&, int, int, int, int, const CIntRect*);
  constexpr Pixel kColour = 0x80C04020u;
  const Draw draws[] = {
      [](CSurface& s, int x1, int y1, int x2, int y2, const CIntRect* clip) {
        DrawLineOpaque(s, x1, y1, x2, y2, kColour, clip);
      },
      [](CSurface& s, int x1, int y1, int x2, int y2, const CIntRect* clip) {
        DrawLineAntialiased(s, x1, y1, x2, y2, kColour, clip);
      },
      [](CSurface& s, int x1, int y1, int x2, int y2, const CIntRect* clip) {
        DrawLine(s, x1, y1, x2, y2, kColour, clip, 1, false);
      },
      [](CSurface& s, int x1, int y1, int x2, int y2, const CIntRect* clip) {
        DrawLine(s, x1, y1, x2, y2, kColour, clip, 1, true);
      },
  };
  constexpr int kX[] = {-7, -1, 0, 3, 5, 11, 12, 17};
  constexpr int kY[] = {-6, -1, 0, 4, 8, 9, 14};
  // Every point of the sweep's lines, and an antialiased line's neighbour pixels, lie inside the
  // larger picture once moved by kOffset.
  constexpr int kOffset = 16;
  constexpr int kSize = 48;
  const CIntRect window{kOffset, kOffset, kOffset + 12, kOffset + 9};
  CSurface full;
  CSurface clipped;
  for (std::size_t kind = 0; kind < std::size(draws); ++kind) {
    for (int x1 : kX) {
      for (int y1 : kY) {
        for (int x2 : kX) {
          for (int y2 : kY) {
            // Lines through the 16.16 walk start at the area's first row from a computed
            // position, which may round apart from the stepped one; the sweep covers the walks
            // on whole pixels there, and every line of the integer antialiased walk.
            const bool wholePixels = x1 == x2 || y1 == y2 || std::abs(x2 - x1) == std::abs(y2 - y1);
            if (kind != 1 && !wholePixels) continue;
            // A line whose exact segment misses the window is given up before any walk.
            if (!SegmentIntersectsRect(x1 + kOffset, y1 + kOffset, x2 + kOffset, y2 + kOffset,
                                       window)) {
              continue;
            }
            Clear(full, kSize, kSize, 0x10101010u);
            Clear(clipped, kSize, kSize, 0x10101010u);
            draws[kind](full, x1 + kOffset, y1 + kOffset, x2 + kOffset, y2 + kOffset, nullptr);
            draws[kind](clipped, x1 + kOffset, y1 + kOffset, x2 + kOffset, y2 + kOffset, &window);
            int differences = 0;
            for (int y = 0; y < kSize; ++y) {
              for (int x = 0; x < kSize; ++x) {
                const Pixel expected = window.Contains(x, y) ? full.GetRow(y)[x] : 0x10101010u;
                differences += clipped.GetRow(y)[x] != expected;
              }
            }
            ASSERT_EQ(differences, 0)
                << "draw " << kind << ": " << x1 << "," << y1 << " " << x2 << "," << y2;
          }
        }
      }
    }
  }
}

// A line from 2^30 pixels before the picture to 2^30 pixels past it draws its visible part,
// and only that part is walked.
TEST(DrawLine, FarLinesDrawTheirVisiblePart) {
  constexpr int kFar = 1 << 30;
  CSurface dst;
  Clear(dst, 800, 600);
  DrawLineOpaque(dst, -kFar, -kFar, kFar, kFar, 0xFFFFFFFFu, nullptr);
  PixelSet diagonal;
  for (int i = 0; i < 600; ++i) diagonal.insert({i, i});
  EXPECT_EQ(Touched(dst, 0), diagonal);

  // The antialiased diagonal adds the pixel above each step, up to (600, 599).
  Clear(dst, 800, 600);
  DrawLineAntialiased(dst, -kFar, -kFar, kFar, kFar, 0xFF0000FFu, nullptr);
  PixelSet pairs = diagonal;
  for (int i = 1; i <= 600; ++i) pairs.insert({i, i - 1});
  EXPECT_EQ(Touched(dst, 0), pairs);
  EXPECT_EQ(dst.GetRow(300)[300], 0x7E00007Eu);  // weight 127 of 255
  EXPECT_EQ(dst.GetRow(299)[300], 0x7F00007Fu);  // weight 128

  // A shallow line one row tall steps down at x = 0: from there its main pixel on row 301 has
  // weight 0 and all of the colour goes to row 300.
  Clear(dst, 800, 600);
  DrawLineAntialiased(dst, -kFar, 300, kFar, 301, 0xFF0000FFu, nullptr);
  PixelSet row;
  for (int x = 0; x < 800; ++x) row.insert({x, 300});
  EXPECT_EQ(Touched(dst, 0), row);
}

// Opaque lines: rounding of the ends picks the case; each case draws the listed pixels.
TEST(DrawLineOpaque, RoundsTheEndsAndWalksTheCase) {
  struct Case {
    double x1, y1, x2, y2;
    PixelSet pixels;
  };
  const Case cases[] = {
      // Flat, (0, 1)-(6, 0): the position crosses the row boundary after three columns.
      {0.4, 0.6, 5.6, 0.4, {{0, 1}, {1, 1}, {2, 1}, {3, 0}, {4, 0}, {5, 0}, {6, 0}}},
      // Rounds to the vertical column 2, rows 3 to 9.
      {2.2, 3.0, 2.4, 9.0, {{2, 3}, {2, 4}, {2, 5}, {2, 6}, {2, 7}, {2, 8}, {2, 9}}},
      // Rounds to the diagonal (0, 0)-(1, 1).
      {0.0, 0.0, 0.6, 0.9, {{0, 0}, {1, 1}}},
      // Horizontal rows outside the picture draw nothing; a run is clamped to the picture.
      {0, -1, 5, -1, {}},
      {0, 12, 5, 12, {}},
      {-5, 2, 3, 2, {{0, 2}, {1, 2}, {2, 2}, {3, 2}}},
  };
  for (const Case& c : cases) {
    CSurface dst;
    Clear(dst, 12, 12);
    DrawLineOpaque(dst, c.x1, c.y1, c.x2, c.y2, 0xFF00FF00u, nullptr);
    EXPECT_EQ(Touched(dst, 0), c.pixels) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
  CSurface dst;
  Clear(dst, 12, 12);
  PutPixel(dst, 12, 0, 0xFFFFFFFFu);
  PutPixel(dst, -1, 3, 0xFFFFFFFFu);
  PutPixel(dst, 3, 4, 0x12345678u);
  EXPECT_EQ(Touched(dst, 0), (PixelSet{{3, 4}}));
  EXPECT_EQ(dst.GetRow(4)[3], 0x12345678u);
}

// Antialiased lines: straight runs blend with the colour's alpha; sloped ones share it between
// two pixels per step.
TEST(DrawLineAntialiased, WeightsOfRunsAndDiagonals) {
  CSurface dst;
  Clear(dst, 8, 8, 0x10204080u);
  DrawLineAntialiased(dst, 1, 2, 6, 2, 0x80FF0000u, nullptr);
  const auto mix = [](int p, int c, int w) { return (p * (255 - w) + c * w) >> 8; };
  const Pixel blended = static_cast<Pixel>(mix(0x10, 0x80, 128)) << 24 |
                        static_cast<Pixel>(mix(0x20, 0xFF, 128)) << 16 |
                        static_cast<Pixel>(mix(0x40, 0, 128)) << 8 |
                        static_cast<Pixel>(mix(0x80, 0, 128));
  EXPECT_EQ(dst.GetRow(2)[1], blended);
  EXPECT_EQ(dst.GetRow(2)[6], blended);
  DrawLineAntialiased(dst, 2, 5, 2, 1, 0xFFFF0000u, nullptr);
  EXPECT_EQ(dst.GetRow(3)[2], 0xFFFF0000u);

  Clear(dst, 8, 8, 0);
  DrawLineAntialiased(dst, 0, 0, 4, 4, 0xFF0000FFu, nullptr);
  for (int i = 0; i <= 4; ++i) {
    EXPECT_EQ(dst.GetRow(i)[i] & 0xFF, 126u) << i;  // (255 x 127) >> 8
    if (i > 0) {
      EXPECT_EQ(dst.GetRow(i - 1)[i] & 0xFF, 127u) << i;  // (255 x 128) >> 8
    }
  }
}

// Lines through an operator round their float ends the same way.
TEST(ComposeLine, RoundedCasesAndAntialiasedWeights) {
  const CPixelOperator& normal = GetPixelOperator(1);
  CSurface dst;
  Clear(dst, 16, 8, 0xAA000000u);
  ComposeLine(normal, dst, 10.7f, 5.2f, 3.1f, 5.4f, nullptr, 0xFF00FF00u);
  PixelSet row;
  for (int x = 3; x <= 11; ++x) row.insert({x, 5});
  EXPECT_EQ(Touched(dst, 0xAA000000u), row);
  // A colour at alpha 255 in Normal writes R, G and B and clears the alpha byte.
  EXPECT_EQ(dst.GetRow(5)[3], 0x0000FF00u);

  Clear(dst, 16, 8, 0);
  ComposeLine(normal, dst, 0.2f, 0.9f, 0.4f, 3.2f, nullptr, 0xFFFFFFFFu);
  EXPECT_EQ(Touched(dst, 0), (PixelSet{{0, 1}, {0, 2}, {0, 3}}));

  Clear(dst, 16, 8, 0);
  ComposeLineAntialiased(normal, dst, 0.2f, 0.3f, 0.4f, 0.1f, nullptr, 0xFFFFFFFFu);
  ComposeLine(normal, dst, 1, 1, 9, 6, nullptr, 0x00FFFFFFu);
  ComposeLineAntialiased(normal, dst, 1, 1, 9, 6, nullptr, 0x00FFFFFFu);
  EXPECT_TRUE(Touched(dst, 0).empty());

  // Add accumulates the weights: the pair of every major step adds up to the colour's alpha.
  ComposeLineAntialiased(GetPixelOperator(2), dst, 1.0f, 1.3f, 14.0f, 5.8f, nullptr, 0xFF0000FFu);
  for (int x = 1; x <= 14; ++x) {
    int sum = 0;
    for (int y = 0; y < 8; ++y) sum += static_cast<int>(dst.GetRow(y)[x] & 0xFF);
    EXPECT_NEAR(sum, 255, 2) << x;  // two weights w and 255 - w, each scaled by (s x w) >> 8
  }
}

// The solid-colour loops: alpha 0 draws nothing, clip rectangles hold.
TEST(ComposeColor, AlphaZeroDrawsNothingAndClipsHold) {
  const CPixelOperator& screen = GetPixelOperator(5);
  CSurface dst;
  Clear(dst, 8, 8, 0x40404040u);
  CColorQuad quad;
  quad.dst = &dst;
  quad.corners[0] = {0, 0};
  quad.corners[1] = {8 << 16, 0};
  quad.corners[2] = {8 << 16, 8 << 16};
  quad.corners[3] = {0, 8 << 16};
  ComposeColorPixel(screen, dst, 2, 2, nullptr, 0x00FFFFFFu);
  ComposeColorRect(screen, dst, CIntRect{0, 0, 8, 8}, nullptr, 0x00FFFFFFu);
  ComposeColorQuad(screen, quad, 0x00FFFFFFu);
  EXPECT_TRUE(Touched(dst, 0x40404040u).empty());

  const CIntRect clip{2, 2, 4, 5};
  ComposeColorRect(GetPixelOperator(1), dst, CIntRect{-3, -3, 30, 30}, &clip, 0xFF112233u);
  PixelSet inside;
  for (int y = 2; y < 5; ++y)
    for (int x = 2; x < 4; ++x) inside.insert({x, y});
  EXPECT_EQ(Touched(dst, 0x40404040u), inside);
  EXPECT_EQ(dst.GetRow(2)[2], 0x00112233u);

  // Gouraud: equal corners give a flat colour at weight (255 << 16) x 255 >> 24 = 254.
  const Pixel corners[4] = {0xFFC80000u, 0xFFC80000u, 0xFFC80000u, 0xFFC80000u};
  Clear(dst, 8, 8, 0xFF000000u);
  ComposeColorQuadGouraud(GetPixelOperator(1), quad, corners, 255);
  EXPECT_EQ(dst.GetRow(3)[3], 0xFFC60000u);  // red (200 x 254) >> 8 = 198
}

// Consecutive segments of a curve share their end points.
TEST(Curves, SharedSegmentEndsAreDrawnTwice) {
  // In Add mode the joints of consecutive segments receive the colour twice.
  CSurface dst;
  Clear(dst, 64, 40, 0);
  DrawBezierCurve(dst, CPoint2(2, 30), CPoint2(20, -10), CPoint2(40, 60), CPoint2(60, 5),
                  0xFF000010u, nullptr, 2, false);
  int twice = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 64; ++x) twice += (dst.GetRow(y)[x] & 0xFF) >= 0x20;
  EXPECT_GE(twice, 20);
}

// Lines and curves of every kind on one picture, against their golden.
TEST(Curves, MatchTheirGolden) {
  CSurface dst;
  Fill(dst, 96, 64,
       [](int x, int y) { return 0xFF000000u | static_cast<Pixel>((x + y) & 15) * 0x020202u; });
  DrawLineOpaque(dst, 2.3, 3.7, 90.2, 20.1, 0xFFFFFF00u, nullptr);
  DrawLineAntialiased(dst, 3, 10, 92, 40, 0xFF00FFFFu, nullptr);
  DrawLineAntialiased(dst, 50, 2, 60, 60, 0xA0FF8040u, nullptr);
  const CIntRect clip{4, 4, 92, 60};
  DrawLine(dst, 0.5, 62.5, 95.5, 30.2, 0xC0FF0000u, &clip, 1, true);
  DrawLine(dst, 10.2, 0.7, 30.9, 63.1, 0xFF40FF40u, nullptr, 5, false);
  DrawHermiteCurve(dst, CPoint2(5, 55), CPoint2(120, -80), CPoint2(90, 50), CPoint2(40, 90),
                   0xFFFF40FFu, nullptr, 1, true);
  DrawBezierCurve(dst, CPoint2(5, 5), CPoint2(90, 10), CPoint2(5, 60), CPoint2(90, 60), 0xFF4080FFu,
                  nullptr, 2, false);
  DrawBSplineCurve(dst, CPoint2(0, 60), CPoint2(30, 0), CPoint2(70, 64), CPoint2(96, 0),
                   0x90FFFFFFu, &clip, 1, true);
  DrawPixel(dst, 48, 32, 0xFFFFFFFFu, nullptr, 1);
  EXPECT_EQ(velmora_test::CompareWithGolden(dst, "raster/goldens/lines_and_curves.png"), "");
}

}  // namespace
