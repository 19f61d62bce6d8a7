// Tests of the transition renderer: frame set-up, name table, bounds, the numbers of the
// effects, clip invariance and the random patterns.
#include "raster/transition_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "effects_test_support.h"
#include "foundation/math2d.h"
#include "foundation/random.h"
#include "kernel_test_support.h"
#include "raster/draw_image.h"
#include "raster/surface.h"

using effect_tests::MakeFilled;
using effect_tests::MakePositionPicture;
using effect_tests::PositionCode;

namespace {

constexpr std::uint32_t kBackground = 0x00FFFFFFu;  // no position code has this colour
constexpr std::uint32_t kFill = 0xFF102030u;

// One frame of one effect drawn onto a fresh destination.
struct SFrame {
  std::string name;
  int width = 16;
  int height = 12;
  double progress = 0.5;
  bool picture = true;  // false: colour mode with kFill
  int dstWidth = 0;     // 0: the image size
  int dstHeight = 0;
  double x = 0;  // placement
  double y = 0;
  const CIntRect* clip = nullptr;
  std::uint32_t seed = 12345;
  std::uint32_t opacity = 255;  // picture mode value
};

class CFrameResult {
 public:
  CSurface dst;
  int originX = 0;
  int originY = 0;
  // RGB of destination pixel at image coordinates (x, y).
  std::uint32_t At(int x, int y) const { return dst.GetRow(y + originY)[x + originX] & 0xFFFFFFu; }
  bool Drawn(int x, int y) const { return At(x, y) != kBackground; }
  // Drawn pixels of image row y.
  int RowCount(int y) const {
    int n = 0;
    for (int x = -originX; x < dst.GetWidth() - originX; ++x) n += Drawn(x, y) ? 1 : 0;
    return n;
  }
  int ColumnCount(int x) const {
    int n = 0;
    for (int y = -originY; y < dst.GetHeight() - originY; ++y) n += Drawn(x, y) ? 1 : 0;
    return n;
  }
};

void Render(const SFrame& frame, CFrameResult& out, CTransitionRenderer* renderer = nullptr) {
  const CTransitionEntry* entry = FindTransition(frame.name);
  ASSERT_NE(entry, nullptr) << frame.name;
  CSurface src;
  MakePositionPicture(src, frame.width, frame.height);
  MakeFilled(out.dst, frame.dstWidth ? frame.dstWidth : frame.width,
             frame.dstHeight ? frame.dstHeight : frame.height, kBackground);
  out.originX = static_cast<int>(frame.x);
  out.originY = static_cast<int>(frame.y);
  CTransform2D transform;
  transform.matrix.m20 = frame.x;
  transform.matrix.m21 = frame.y;
  CTransitionRenderer local(frame.seed);
  CTransitionRenderer& r = renderer ? *renderer : local;
  const CIntRect rect(0, 0, frame.width, frame.height);
  (r.*entry->function)(out.dst, transform, frame.picture ? &src : nullptr,
                       frame.picture ? nullptr : &rect, frame.clip, frame.progress, 1, false,
                       kNoTint, frame.picture ? frame.opacity : kFill);
}

bool SameRgb(const CSurface& a, const CSurface& b, const CIntRect& area) {
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if ((a.GetRow(y)[x] & 0xFFFFFFu) != (b.GetRow(y)[x] & 0xFFFFFFu)) return false;
    }
  }
  return true;
}

bool UsesUnlessDone(const std::string& name) {
  static const std::set<std::string> kBeginFrameOnly = {
      "TurnH", "TurnV",     "FatH",   "FatV",       "SlimH",      "SlimV",
      "Wave",  "WaveSmall", "Mosaic", "ShakeHLine", "ShakeVLine", "ShakeRect"};
  return kBeginFrameOnly.count(name) == 0;
}

}  // namespace

// The table is the lookup order, names are exact and case-sensitive, and the bounds functions
// belong to the effects that draw outside the image.
TEST(TransitionTable, HoldsTheSeventyNineEffectsInLookupOrder) {
  const auto& table = GetTransitionTable();
  ASSERT_EQ(table.size(), 79u);
  EXPECT_STREQ(table[0].name, "LinearDown");
  EXPECT_STREQ(table[43].name, "ShaveAll");
  EXPECT_STREQ(table[52].name, "TileLeftTop");
  EXPECT_STREQ(table[78].name, "LinearBottomRight");
  std::set<std::string> names;
  for (const auto& e : table) names.insert(e.name);
  EXPECT_EQ(names.size(), 79u);
  EXPECT_EQ(FindTransition(""), nullptr);
  EXPECT_EQ(FindTransition("lineardown"), nullptr);
  EXPECT_EQ(FindTransition("LinearDown "), nullptr);
  ASSERT_NE(FindTransition("Mosaic"), nullptr);
  EXPECT_EQ(FindTransition("Mosaic")->bounds, &ImageBounds);
  EXPECT_EQ(FindTransition("ScratchLeft")->bounds, &ScratchLeftRightBounds);
  EXPECT_EQ(FindTransition("BlindSlant")->bounds, nullptr);
  int withBounds = 0;
  for (const auto& e : table) withBounds += e.bounds != nullptr ? 1 : 0;
  EXPECT_EQ(withBounds, 20);
}

// Each bounds function against its formula at a few progress values.
TEST(TransitionBounds, FollowTheirFormulas) {
  struct SCase {
    TransitionBoundsFunction function;
    double p;
    CIntRect expected;
  };
  const SCase cases[] = {
      {&ShakeHLineBounds, 0.5, {-17, 0, 117, 50}},  // ceil(33 / 2)
      {&ShakeVLineBounds, 0.0, {0, -1, 100, 51}},   // ceil(0.5)
      {&ShakeRectBounds, 0.5, {-8, -8, 108, 58}},   // ceil(7.5)
      {&ScratchUpDownBounds, 0.3, {-25, 0, 125, 50}},
      {&ScratchLeftRightBounds, 0.3, {0, -25, 100, 75}},  // the width on both
      {&FatHBounds, 0.5, {-25, 0, 125, 50}},
      {&FatVBounds, 0.5, {0, -13, 100, 63}},  // ceil(12.5)
      {&ImageBounds, 0.7, {0, 0, 100, 50}},
      {&WaveBounds, 0.5, {-128, 0, 228, 50}},  // ceil(127.5)
      {&TensileLeftBounds, 0.5, {-32768, 0, 100, 50}},
      {&TensileRightBounds, 0.5, {0, 0, 32767, 50}},
      {&TensileRightBounds, 1.0, {0, 0, 0, 0}},
      {&TensileDownBounds, 0.5, {0, 0, 100, 32767}},
      {&TensileDownBounds, 1.0, {0, 0, 0, 0}},
      {&TensileUpBounds, 0.5, {0, -32768, 100, 50}},
      {&TensileUpBounds, 1.0, {0, 0, 0, 0}},
      {&TurnHBounds, 0.0, {0, 0, 100, 50}},
      {&TurnHBounds, 0.125, {15, 0, 85, 50}},  // 50 -+ 50 cos(pi / 4) = 14.6, 85.4
      {&TurnVBounds, 0.5, {0, 0, 100, 50}},
  };
  for (const SCase& c : cases) {
    CIntRect out{1, 2, 3, 4};
    c.function(out, 100, 50, c.p);
    EXPECT_EQ(out, c.expected) << "p " << c.p;
  }
}

// A frame draws nothing for a progress outside 0..1, a zero opacity, a transparent colour, or
// neither picture nor rectangle.
TEST(TransitionRenderer, BeginRefusesFramesThatCannotDraw) {
  CSurface src;
  MakePositionPicture(src, 8, 8);
  CSurface dst;
  MakeFilled(dst, 8, 8, kBackground);
  CTransform2D identity;
  const CIntRect rect(0, 0, 8, 8);
  struct SCase {
    double p;
    bool picture;
    bool rect;
    std::uint32_t value;
  };
  const SCase cases[] = {{1.0000001, true, false, 255},
                         {-0.0000001, true, false, 255},
                         {0.5, true, false, 0},
                         {0.5, false, true, 0x00FFFFFFu},
                         {0.5, false, false, 0xFF000000u},
                         {std::nan(""), true, false, 255}};
  CTransitionRenderer renderer(1);
  for (const SCase& c : cases) {
    EXPECT_FALSE(renderer.Begin(dst, identity, c.picture ? &src : nullptr, c.rect ? &rect : nullptr,
                                nullptr, c.p, 1, false, kNoTint, c.value));
    for (const auto& e : GetTransitionTable()) {
      (renderer.*e.function)(dst, identity, c.picture ? &src : nullptr, c.rect ? &rect : nullptr,
                             nullptr, c.p, 1, false, kNoTint, c.value);
    }
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) ASSERT_EQ(dst.GetRow(y)[x], kBackground) << c.p;
  }
}

// Progress 0 draws the whole picture unchanged for every effect, in both modes; progress 1
// draws nothing for the effects that end empty.
TEST(TransitionRenderer, EndsOfTheProgressRange) {
  for (const auto& e : GetTransitionTable()) {
    for (bool picture : {true, false}) {
      SFrame frame;
      frame.name = e.name;
      frame.picture = picture;
      frame.progress = 0.0;
      CFrameResult result;
      Render(frame, result);
      for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
          ASSERT_EQ(result.At(x, y), picture ? PositionCode(x, y) : (kFill & 0xFFFFFF)) << e.name;
      if (!UsesUnlessDone(e.name)) continue;
      frame.progress = 1.0;
      Render(frame, result);
      for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) ASSERT_FALSE(result.Drawn(x, y)) << e.name;
    }
  }
}

// The numbers the wipes are specified by.
TEST(WipeTransitions, LinearAndCornerEdges) {
  CFrameResult r;
  Render({.name = "LinearDown", .width = 640, .height = 480, .progress = 0.5}, r);
  for (int y = 0; y < 480; ++y) ASSERT_EQ(r.RowCount(y), y >= 240 ? 640 : 0) << y;
  EXPECT_EQ(r.At(5, 300), PositionCode(5, 300));

  Render({.name = "LinearTopLeft", .width = 300, .height = 600, .progress = 0.5}, r);
  for (int y = 0; y <= 150; ++y) ASSERT_EQ(r.RowCount(y), 300) << y;
  EXPECT_EQ(r.RowCount(300), 225);
  EXPECT_EQ(r.RowCount(599), 75);
  EXPECT_TRUE(r.Drawn(0, 599));
  EXPECT_FALSE(r.Drawn(75, 599));

  Render({.name = "LinearTopLeft", .width = 300, .height = 600, .progress = 0.2}, r);
  for (int y = 0; y < 600; ++y) ASSERT_EQ(r.RowCount(y), 300) << y;

  // The bottom-right variant keeps row h - 1 - k from the right edge.
  Render({.name = "LinearBottomRight", .width = 300, .height = 600, .progress = 0.5}, r);
  EXPECT_EQ(r.RowCount(0), 75);
  EXPECT_TRUE(r.Drawn(299, 0));
  EXPECT_FALSE(r.Drawn(224, 0));
}

TEST(WipeTransitions, BlindsCurtainsAndTiles) {
  CFrameResult r;
  // Just after 0 every slat has already lost its column 0.
  Render({.name = "BlindRight", .width = 40, .height = 4, .progress = 0.0001}, r);
  for (int x = 0; x < 40; ++x) ASSERT_EQ(r.ColumnCount(x), (x & 15) > 0 ? 4 : 0) << x;

  // Curtain strips on a 100-pixel-wide picture.
  struct SStrips {
    double p;
    std::vector<int> widths;
  };
  for (const SStrips& c : {SStrips{0.5, {11, 10, 9, 8, 7, 6, 4}}, SStrips{0.8, {4, 3, 2, 1}}}) {
    Render({.name = "CurtainLeft", .width = 100, .height = 3, .progress = c.p}, r);
    std::vector<int> widths;
    for (int strip = 0; strip * 16 < 100; ++strip) {
      int n = 0;
      for (int x = strip * 16; x < std::min(100, strip * 16 + 16); ++x) n += r.Drawn(x, 1) ? 1 : 0;
      if (n > 0) {
        widths.push_back(n);
        EXPECT_TRUE(r.Drawn(strip * 16, 1)) << "each strip starts at its left edge";
      }
    }
    EXPECT_EQ(widths, c.widths) << c.p;
    // CurtainRight is the mirror image.
    Render({.name = "CurtainRight", .width = 100, .height = 3, .progress = c.p}, r);
    EXPECT_TRUE(r.Drawn(99, 0));
    EXPECT_EQ(r.ColumnCount(99 - c.widths[0]), 0);
  }

  // TileLeftTop at 0.5 keeps 32 x 32 squares centred in each 64 x 64 tile; edge tiles are cut.
  Render({.name = "TileLeftTop", .width = 100, .height = 70, .progress = 0.5}, r);
  for (int y = 0; y < 70; ++y) {
    for (int x = 0; x < 100; ++x) {
      const bool inside = (x % 64) >= 16 && (x % 64) < 48 && (y % 64) >= 16 && (y % 64) < 48;
      ASSERT_EQ(r.Drawn(x, y), inside) << x << "," << y;
    }
  }
}

TEST(WipeTransitions, CirclesFansAndBoxes) {
  CFrameResult r;
  // r larger than the image: every chord is clipped to full rows.
  Render({.name = "CircleCenter", .width = 40, .height = 20, .progress = 0.01}, r);
  EXPECT_EQ(r.RowCount(10), 40);
  // R = trunc(hypot(20, 10)) = 22, r = 21: row 0 (t = -10) has half-chord trunc(sqrt(341)) = 18.
  EXPECT_EQ(r.RowCount(0), 36);
  // CircleCenter at 0.5: R = trunc(hypot(20, 10)) = 22, r = 11; row cy keeps 2 x 11.
  Render({.name = "CircleCenter", .width = 40, .height = 20, .progress = 0.5}, r);
  EXPECT_EQ(r.RowCount(10), 22);
  EXPECT_TRUE(r.Drawn(9, 10));
  EXPECT_FALSE(r.Drawn(8, 10));
  // The hole is the complement of the disc of the same radius.
  Render({.name = "HoleCenter", .width = 40, .height = 20, .progress = 0.5}, r);
  EXPECT_EQ(r.RowCount(10), 18);

  // FanCenter on an odd height: the bottom half is cy rows, so the last row stays undrawn.
  for (double p : {0.1, 0.25}) {
    Render({.name = "FanCenter", .width = 20, .height = 11, .progress = p}, r);
    EXPECT_EQ(r.RowCount(10), 0) << p;
    EXPECT_EQ(r.RowCount(9), 20) << p;
  }
  // At a quarter turn the top-right quadrant has gone.
  Render({.name = "FanCenter", .width = 20, .height = 10, .progress = 0.25}, r);
  EXPECT_EQ(r.RowCount(0), 10);
  EXPECT_FALSE(r.Drawn(10, 0));
  // At half a turn only the left half stays.
  Render({.name = "FanCenter", .width = 20, .height = 10, .progress = 0.5}, r);
  for (int y = 0; y < 10; ++y) EXPECT_EQ(r.RowCount(y), 10);

  // BoxCenter: r = trunc(0.5 x trunc(hypot(10, 5))) = 5, a 10 x 10 hole about the centre.
  Render({.name = "BoxCenter", .width = 20, .height = 10, .progress = 0.5}, r);
  EXPECT_EQ(r.RowCount(5), 10);
  EXPECT_FALSE(r.Drawn(5, 5));
  EXPECT_TRUE(r.Drawn(4, 5));
  EXPECT_TRUE(r.Drawn(15, 5));
}

// The numbers of the distortions.
TEST(DistortTransitions, TurnMirrorsAndCollapses) {
  CFrameResult r;
  Render({.name = "TurnH", .width = 5, .height = 2, .progress = 0.5}, r);
  for (int x = 0; x < 5; ++x) EXPECT_EQ(r.At(x, 1), PositionCode(4 - x, 1));
  Render({.name = "TurnH", .width = 5, .height = 2, .progress = 0.25}, r);
  int drawn = 0;
  for (int x = 0; x < 5; ++x) drawn += r.ColumnCount(x) > 0 ? 1 : 0;
  EXPECT_LE(drawn, 1);
  if (drawn == 1) {
    EXPECT_TRUE(r.Drawn(2, 0));
  }
  Render({.name = "TurnV", .width = 3, .height = 6, .progress = 1.0}, r);
  for (int y = 0; y < 6; ++y) EXPECT_EQ(r.At(1, y), PositionCode(1, y));
}

TEST(DistortTransitions, FatSlimWaveTensileMosaic) {
  CFrameResult r;
  // FatH at 1: row 0 in place, the middle row about twice as wide, centred.
  Render({.name = "FatH",
          .width = 100,
          .height = 100,
          .progress = 1.0,
          .dstWidth = 300,
          .dstHeight = 100,
          .x = 100},
         r);
  EXPECT_EQ(r.RowCount(0), 100);
  EXPECT_EQ(r.At(0, 0), PositionCode(0, 0));
  EXPECT_NEAR(r.RowCount(50), 200, 2);
  EXPECT_TRUE(r.Drawn(-49, 50));
  EXPECT_FALSE(r.Drawn(-52, 50));

  Render({.name = "SlimH", .width = 100, .height = 100, .progress = 1.0}, r);
  EXPECT_EQ(r.RowCount(50), 0);
  EXPECT_EQ(r.RowCount(0), 100);
  EXPECT_EQ(r.At(7, 0), PositionCode(7, 0));

  // Wave at 1: row 0 about 255 pixels left, row 256 about 255 right; at 0.5 row 0 stays.
  Render({.name = "Wave",
          .width = 10,
          .height = 257,
          .progress = 1.0,
          .dstWidth = 600,
          .dstHeight = 257,
          .x = 300},
         r);
  EXPECT_EQ(r.At(-255, 0), PositionCode(0, 0));
  EXPECT_EQ(r.At(255, 256), PositionCode(0, 256));
  Render({.name = "Wave", .width = 10, .height = 4, .progress = 0.5}, r);
  EXPECT_EQ(r.At(0, 0), PositionCode(0, 0));

  // TensileRight at 0.75 on 400 columns: 0..99 in place, column 100 stretched to the right.
  Render({.name = "TensileRight", .width = 400, .height = 3, .progress = 0.75}, r);
  EXPECT_EQ(r.At(99, 1), PositionCode(99, 1));
  for (int x = 100; x < 400; ++x) ASSERT_EQ(r.At(x, 1), PositionCode(100, 1)) << x;
  Render({.name = "TensileLeft", .width = 400, .height = 3, .progress = 0.75}, r);
  EXPECT_EQ(r.At(300, 1), PositionCode(300, 1));
  EXPECT_EQ(r.At(0, 1), PositionCode(299, 1));

  // Mosaic at 1: 64-pixel blocks aligned on the centre; a cut block takes its clamped sample.
  Render({.name = "Mosaic", .width = 100, .height = 70, .progress = 1.0}, r);
  // cx = 50, blocks start at 50 - 64 = -14: block [-14, 50) samples x = 18; [50, 114) samples
  // 82; rows: cy = 35, blocks [-29, 35) sample 3 and [35, 99) sample 67 -> clamped 67 < 70.
  EXPECT_EQ(r.At(0, 0), PositionCode(18, 3));
  EXPECT_EQ(r.At(49, 34), PositionCode(18, 3));
  EXPECT_EQ(r.At(50, 35), PositionCode(82, 67));
  EXPECT_EQ(r.At(99, 69), PositionCode(82, 67));
}

// The numbers of the random effects.
TEST(RandomTransitions, ShakesAtSmallProgressStayInPlace) {
  CFrameResult r;
  for (const char* name : {"ShakeHLine", "ShakeVLine", "ShakeRect"}) {
    Render({.name = name, .width = 30, .height = 20, .progress = 0.001}, r);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 30; ++x) ASSERT_EQ(r.At(x, y), PositionCode(x, y)) << name;
  }
  // ShakeRect below 1/15 still takes two values per cell: the same generator position as a
  // frame where cells move (checked through the pattern at the next progress being stable).
  Render({.name = "ShakeRect", .width = 30, .height = 20, .progress = 0.06}, r);
  EXPECT_EQ(r.At(29, 19), PositionCode(29, 19));
}

TEST(RandomTransitions, DitherRegularThresholds) {
  static constexpr int kOrder[16] = {0, 8, 3, 11, 12, 4, 15, 7, 2, 10, 1, 9, 14, 6, 13, 5};
  CFrameResult r;
  Render({.name = "DitherRegular", .width = 40, .height = 36, .progress = 0.5}, r);
  int drawn = 0;
  for (int y = 0; y < 36; ++y) {
    for (int x = 0; x < 40; ++x) {
      const int threshold =
          16 * kOrder[(y & 3) * 4 + (x & 3)] + kOrder[((x >> 2) & 3) + ((y >> 2) & 3)];
      ASSERT_EQ(r.Drawn(x, y), threshold > 128) << x << "," << y;
      if (x >= 16) {
        ASSERT_EQ(r.Drawn(x, y), r.Drawn(x - 16, y));
      }
      if (y >= 16) {
        ASSERT_EQ(r.Drawn(x, y), r.Drawn(x, y - 16));
      }
      drawn += r.Drawn(x, y) ? 1 : 0;
      if (r.Drawn(x, y)) {
        ASSERT_EQ(r.At(x, y), PositionCode(x, y));
      }
    }
  }
  EXPECT_GT(drawn, 0);
}

TEST(RandomTransitions, ShaveAndSlashPatterns) {
  CFrameResult r;
  Render({.name = "ShaveUp", .width = 40, .height = 30, .progress = 0.0001}, r);
  for (int y = 0; y < 30; ++y) ASSERT_EQ(r.RowCount(y), 40) << y;

  // SlashH drops a superset of rows at a larger progress.
  CFrameResult later;
  Render({.name = "SlashH", .width = 4, .height = 200, .progress = 0.3}, r);
  Render({.name = "SlashH", .width = 4, .height = 200, .progress = 0.6}, later);
  int kept = 0;
  for (int y = 0; y < 200; ++y) {
    if (later.Drawn(0, y)) {
      EXPECT_TRUE(r.Drawn(0, y)) << y;
    }
    kept += r.Drawn(0, y) ? 1 : 0;
    EXPECT_EQ(r.RowCount(y), r.Drawn(0, y) ? 4 : 0);
  }
  EXPECT_GT(kept, 100);
  EXPECT_LT(kept, 180);
}

// Random effects depend only on the seed word and the progress.
TEST(RandomTransitions, PatternsFollowSeedAndProgress) {
  for (const char* name :
       {"DitherRandom", "ShaveAll", "ShakeRect", "ShaveCircle", "ScratchUp", "SlashV"}) {
    CFrameResult a;
    CFrameResult b;
    CFrameResult c;
    CTransitionRenderer renderer(777);
    Render({.name = name, .width = 64, .height = 48, .progress = 0.5, .seed = 777}, a, &renderer);
    Render({.name = name, .width = 64, .height = 48, .progress = 0.3, .seed = 777}, c, &renderer);
    Render({.name = name, .width = 64, .height = 48, .progress = 0.5, .seed = 777}, b, &renderer);
    EXPECT_TRUE(SameRgb(a.dst, b.dst, CIntRect(0, 0, 64, 48))) << name;
    Render({.name = name, .width = 64, .height = 48, .progress = 0.5, .seed = 778}, b);
    EXPECT_FALSE(SameRgb(a.dst, b.dst, CIntRect(0, 0, 64, 48))) << name;
  }
}

// For every effect without visible-window-dependent random decisions, a clipped frame of a
// translated picture equals the unclipped frame inside the clip rectangle.
TEST(TransitionRenderer, ClippedFramesMatchUnclippedOnes) {
  const CIntRect clip(23, 19, 51, 44);
  for (const auto& e : GetTransitionTable()) {
    if (std::string(e.name) == "DitherRandom") continue;
    for (bool picture : {true, false}) {
      for (double p : {0.25, 0.5, 0.75}) {
        SFrame frame{.name = e.name,
                     .width = 60,
                     .height = 45,
                     .progress = p,
                     .picture = picture,
                     .dstWidth = 90,
                     .dstHeight = 70,
                     .x = 13,
                     .y = 9};
        CFrameResult whole;
        Render(frame, whole);
        frame.clip = &clip;
        CFrameResult clipped;
        Render(frame, clipped);
        ASSERT_TRUE(SameRgb(whole.dst, clipped.dst, clip)) << e.name << " p " << p;
        // Nothing outside the clip rectangle.
        for (int y = 0; y < 70; ++y)
          for (int x = 0; x < 90; ++x)
            if (!clip.Contains(x, y)) {
              ASSERT_EQ(clipped.dst.GetRow(y)[x], kBackground) << e.name;
            }
      }
    }
  }
}

// The effects that collect their pieces into one draw give exactly what drawing every piece
// through DrawImage would give, in blend modes with partial weights too.
TEST(TransitionRenderer, BatchedPiecesEqualSeparateDraws) {
  CSurface src;
  effect_tests::MakeSheetPicture(src, 24, 20);
  src.SetHasAlpha(true);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 24; ++x)
      src.GetRow(y)[x] = (src.GetRow(y)[x] & 0xFFFFFF) | ((x * 11u) << 24);
  for (int mode : {1, 2, 9}) {
    CSurface dst;
    CSurface expected;
    MakeFilled(dst, 30, 26, 0xFF406080u);
    MakeFilled(expected, 30, 26, 0xFF406080u);
    CTransform2D transform;
    transform.matrix.m20 = 3;
    transform.matrix.m21 = 4;
    transform.alpha = 0.6;
    CTransitionRenderer renderer(5);
    renderer.DitherRegular(dst, transform, &src, nullptr, nullptr, 0.4, mode, false, kNoTint, 153);
    static constexpr int kOrder[16] = {0, 8, 3, 11, 12, 4, 15, 7, 2, 10, 1, 9, 14, 6, 13, 5};
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 24; ++x) {
        const int threshold =
            16 * kOrder[(y & 3) * 4 + (x & 3)] + kOrder[((x >> 2) & 3) + ((y >> 2) & 3)];
        if (threshold <= static_cast<int>(0.4 * 256)) continue;
        CTransform2D at = transform;
        at.matrix.m20 += x;
        at.matrix.m21 += y;
        const CIntRect one(x, y, x + 1, y + 1);
        DrawImage(expected, src, at, &one, nullptr, mode, false, false, false, kNoTint);
      }
    }
    for (int y = 0; y < 26; ++y)
      for (int x = 0; x < 30; ++x) ASSERT_EQ(dst.GetRow(y)[x], expected.GetRow(y)[x]) << mode;
  }
}

// Every effect that collects its pieces gives the same pixels as drawing them one by one. A
// scale of 1 + 1e-9 keeps DrawImage's placement straight and its rounding unchanged but
// leaves the renderer's whole-pixel test unmet, so the second frame draws piece by piece. The
// picture has alpha and the draw an opacity (the collected pieces are drawn through DrawImage),
// or is opaque at full opacity in Normal mode (they are copied in place of that draw), placed
// inside the destination or partly off its top-left corner, early, midway and late in the effect;
// its size is a whole number of the effects' 4-pixel cells or not (the last cells then reach past
// the picture's edge).
TEST(TransitionRenderer, CollectedFramesEqualPieceByPieceFrames) {
  const CIntRect clip(5, 4, 60, 50);
  for (const CIntPoint size : {CIntPoint{64, 48}, CIntPoint{62, 46}})
    for (const CIntPoint place : {CIntPoint{3, 4}, CIntPoint{-9, -7}})
      for (bool copied : {false, true}) {
        CSurface src;
        effect_tests::MakeSheetPicture(src, size.x, size.y);
        src.SetHasAlpha(!copied);
        for (int y = 0; y < size.y; ++y)
          for (int x = 0; x < size.x; ++x)
            src.GetRow(y)[x] = (src.GetRow(y)[x] & 0xFFFFFF) | (((x * 7u + y) & 0xFF) << 24);
        for (const char* name :
             {"DitherRegular", "DitherRandom", "ShakeRect",  "ShaveAll",   "ShaveUp",
              "ShaveRight",    "ShaveHole",    "BlindLeft",  "BlindSlant", "TileLeftTop",
              "SlashH",        "SlashV",       "TerecoH",    "TerecoV",    "TerecoHDouble",
              "TerecoVDouble", "TurnH",        "ShakeVLine", "FatH",       "FatV",
              "SlimH",         "SlimV",        "Mosaic"}) {
          const CTransitionEntry* entry = FindTransition(name);
          for (int mode = 1; mode <= (copied ? 1 : 28); ++mode)
            for (double progress : {0.1, 0.4, 0.9}) {
              for (const CIntRect* clipRect : {static_cast<const CIntRect*>(nullptr), &clip}) {
                // The dither's pattern follows the visible window, which the scale may widen by a
                // pixel.
                if (clipRect != nullptr && std::string(name) == "DitherRandom") continue;
                // One destination for both frames: the Dissolve mode's pattern follows pixel
                // addresses.
                CSurface dst;
                MakeFilled(dst, 72, 56, 0xFF406080u);
                CTransform2D exact;
                exact.matrix.m20 = place.x;
                exact.matrix.m21 = place.y;
                exact.alpha = copied ? 1.0 : 0.6;
                CTransform2D perturbed = exact;
                perturbed.matrix.m00 = 1.0 + 1e-9;
                perturbed.translationOnly = false;
                CTransitionRenderer a(99), b(99);
                (a.*entry->function)(dst, exact, &src, nullptr, clipRect, progress, mode, false,
                                     kNoTint, 153);
                const std::vector<std::uint32_t> collected(dst.GetPixels(),
                                                           dst.GetPixels() + 72 * 56);
                dst.FillRect(0xFF406080u, nullptr);
                (b.*entry->function)(dst, perturbed, &src, nullptr, clipRect, progress, mode, false,
                                     kNoTint, 153);
                for (int i = 0; i < 72 * 56; ++i) {
                  ASSERT_EQ(collected[i], dst.GetPixels()[i])
                      << name << " size " << size.x << " mode " << mode << " progress " << progress
                      << (copied ? " copied" : "") << " at " << i % 72 << "," << i / 72;
                }
              }
            }
        }
      }
}

// Collected frames stay inside both surfaces and equal piece-by-piece frames when the picture is
// a source rectangle cut from a larger surface at an offset (reaching its right and bottom edges
// or not) and the destination leaves margins around it or cuts it, at odd sizes. The surfaces
// hold exactly their pixels, so under the address sanitizer a read or write past either one
// fails at once.
TEST(TransitionRenderer, CollectedFramesOfSourceRectanglesStayInsideTheirSurfaces) {
  struct Geometry {
    CIntPoint surface;  // the source surface
    CIntRect part;      // the picture cut from it
    CIntPoint dst;      // the destination's size
    CIntPoint place;    // where the picture's top-left lands
  };
  static constexpr Geometry kGeometries[] = {
      {{203, 171}, {21, 33, 181, 153}, {256, 216}, {48, 48}},
      {{170, 131}, {9, 11, 170, 131}, {256, 216}, {48, 48}},
      {{64, 50}, {3, 5, 64, 50}, {53, 41}, {-7, 9}},
      {{67, 53}, {6, 4, 55, 51}, {45, 61}, {5, -3}},
  };
  const CIntRect clip(7, 6, 150, 200);
  for (const Geometry& g : kGeometries)
    for (bool copied : {false, true}) {
      CSurface src;
      effect_tests::MakeSheetPicture(src, g.surface.x, g.surface.y);
      src.SetHasAlpha(!copied);
      for (int y = 0; y < g.surface.y; ++y)
        for (int x = 0; x < g.surface.x; ++x)
          src.GetRow(y)[x] = (src.GetRow(y)[x] & 0xFFFFFF) | (((x * 7u + y) & 0xFF) << 24);
      const std::size_t pixels = static_cast<std::size_t>(g.dst.x) * g.dst.y;
      for (const char* name :
           {"DitherRegular", "DitherRandom", "ShakeRect",     "ShakeHLine",  "ShakeVLine",
            "ShaveAll",      "ShaveHole",    "BlindSlant",    "TileLeftTop", "SlashH",
            "SlashV",        "TerecoH",      "TerecoVDouble", "TurnH",       "TurnV",
            "FatH",          "FatV",         "SlimH",         "SlimV",       "Mosaic"}) {
        const CTransitionEntry* entry = FindTransition(name);
        for (double progress : {0.1, 0.1372, 0.5, 0.9})
          for (const CIntRect* clipRect : {static_cast<const CIntRect*>(nullptr), &clip}) {
            if (clipRect != nullptr && std::string(name) == "DitherRandom") continue;
            CSurface dst;
            MakeFilled(dst, g.dst.x, g.dst.y, 0xFF406080u);
            CTransform2D exact;
            exact.matrix.m20 = g.place.x;
            exact.matrix.m21 = g.place.y;
            exact.alpha = copied ? 1.0 : 0.6;
            CTransform2D perturbed = exact;
            perturbed.matrix.m00 = 1.0 + 1e-9;
            perturbed.translationOnly = false;
            CTransitionRenderer a(99), b(99);
            (a.*entry->function)(dst, exact, &src, &g.part, clipRect, progress, 1, false, kNoTint,
                                 153);
            const std::vector<std::uint32_t> collected(dst.GetPixels(), dst.GetPixels() + pixels);
            dst.FillRect(0xFF406080u, nullptr);
            (b.*entry->function)(dst, perturbed, &src, &g.part, clipRect, progress, 1, false,
                                 kNoTint, 153);
            for (std::size_t i = 0; i < pixels; ++i) {
              ASSERT_EQ(collected[i], dst.GetPixels()[i])
                  << name << " surface " << g.surface.x << "x" << g.surface.y << " progress "
                  << progress << (copied ? " copied" : "") << (clipRect ? " clipped" : "") << " at "
                  << i % g.dst.x << "," << i / g.dst.x;
            }
          }
      }
    }
}

// A renderer that draws frame after frame (as a decor's does) leaves nothing of one frame's batch
// to the next: a smoothed frame, a colour frame or a frame into another destination after a
// collected one gives the pixels a fresh renderer gives.
TEST(TransitionRenderer, FramesAfterACollectedFrameStartAfresh) {
  CSurface src;
  effect_tests::MakeSheetPicture(src, 203, 171);
  const CIntRect part(21, 33, 181, 153);
  CTransform2D transform;
  transform.matrix.m20 = 48;
  transform.matrix.m21 = 48;
  struct Frame {
    CIntPoint dst;
    bool smooth;
    bool colour;
  };
  static constexpr Frame kFrames[] = {{{256, 216}, false, false}, {{256, 216}, true, false},
                                      {{101, 216}, false, false}, {{256, 216}, false, true},
                                      {{256, 97}, false, false},  {{300, 260}, true, false}};
  for (const char* name : {"FatH", "FatV", "SlimH", "SlimV", "TurnH", "TurnV", "TensileDown"}) {
    const CTransitionEntry* entry = FindTransition(name);
    CTransitionRenderer reused(7);
    for (const Frame& f : kFrames) {
      CSurface dst;
      CSurface expected;
      MakeFilled(dst, f.dst.x, f.dst.y, 0xFF406080u);
      MakeFilled(expected, f.dst.x, f.dst.y, 0xFF406080u);
      const CSurface* picture = f.colour ? nullptr : &src;
      const std::uint32_t value = f.colour ? kFill : 255;
      (reused.*entry->function)(dst, transform, picture, &part, nullptr, 0.1372, 1, f.smooth,
                                kNoTint, value);
      CTransitionRenderer fresh(7);
      (fresh.*entry->function)(expected, transform, picture, &part, nullptr, 0.1372, 1, f.smooth,
                               kNoTint, value);
      ASSERT_EQ(kernel_tests::Pixels(dst), kernel_tests::Pixels(expected))
          << name << " into " << f.dst.x << "x" << f.dst.y << (f.smooth ? " smooth" : "")
          << (f.colour ? " colour" : "");
    }
  }
}

// Collected frames come out the same in every kernel form: the rows of kept dots, cells and
// slats copied in place of a copying draw, and the pixels restored around a blended one, over
// rows that are not a whole number of vector steps.
TEST(TransitionRenderer, CollectedFramesAreTheSameInEveryKernelForm) {
  for (bool copied : {false, true}) {
    CSurface src;
    effect_tests::MakeSheetPicture(src, 61, 45);
    src.SetHasAlpha(!copied);
    for (int y = 0; y < 45; ++y)
      for (int x = 0; x < 61; ++x)
        src.GetRow(y)[x] = (src.GetRow(y)[x] & 0xFFFFFF) | (((x * 5u + y) & 0xFF) << 24);
    for (const char* name : {"DitherRandom", "ShaveAll", "ShaveHole", "BlindSlant", "SlashV"})
      for (double progress : {0.1, 0.5, 0.9}) {
        std::vector<std::uint32_t> plain;
        for (EKernelForm form : kernel_tests::AvailableForms()) {
          const kernel_tests::CFormScope scope(form);
          CSurface dst;
          MakeFilled(dst, 70, 52, 0xFF406080u);
          CTransform2D transform;
          transform.matrix.m20 = 5;
          transform.matrix.m21 = 3;
          transform.alpha = copied ? 1.0 : 0.6;
          CTransitionRenderer renderer(31);
          (renderer.*FindTransition(name)->function)(dst, transform, &src, nullptr, nullptr,
                                                     progress, 1, false, kNoTint, 153);
          const std::vector<std::uint32_t> pixels = kernel_tests::Pixels(dst);
          if (form == EKernelForm::Plain) {
            plain = pixels;
          } else {
            ASSERT_EQ(pixels, plain) << name << " progress " << progress << " "
                                     << kernel_tests::FormName(form) << (copied ? " copied" : "");
          }
        }
      }
  }
}

// A renderer made without a seed word takes it from the C-runtime generator.
TEST(TransitionRenderer, SeedWordComesFromTheCRuntimeGenerator) {
  CrtSrand(5);
  const int expected = CrtRand();
  CrtSrand(5);
  const CTransitionRenderer renderer;
  EXPECT_EQ(renderer.GetSeedWord(), static_cast<std::uint32_t>(expected));
}

// Mosaic gathers its blocks for a whole-pixel placement: the same pixels as one stretched
// draw per block, in every blend mode, with and without alpha, opacity and tint.
TEST(TransitionRenderer, GatheredMosaicEqualsBlockByBlock) {
  CSurface src;
  effect_tests::MakeSheetPicture(src, 50, 40);
  const CIntRect clip(4, 3, 40, 44);
  for (bool alpha : {false, true}) {
    src.SetHasAlpha(alpha);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 50; ++x)
        src.GetRow(y)[x] = (src.GetRow(y)[x] & 0xFFFFFF) | (((x * 5u + y * 3) & 0xFF) << 24);
    for (int mode = 1; mode <= 28; ++mode) {
      for (double opacity : {1.0, 0.5, 0.3}) {
        for (std::uint32_t tint : {kNoTint, 0xC080FF40u}) {
          for (double p : {0.0001, 0.1}) {
            // One destination for both frames: the Dissolve mode's pattern follows addresses.
            CSurface dst;
            MakeFilled(dst, 56, 48, 0xFF406080u);
            CTransform2D exact;
            exact.matrix.m20 = 2;
            exact.matrix.m21 = 5;
            exact.alpha = opacity;
            CTransform2D perturbed = exact;
            perturbed.matrix.m00 = 1.0 + 1e-9;
            perturbed.translationOnly = false;
            const std::uint32_t value = static_cast<std::uint32_t>(opacity * 255);
            const CIntRect* clipRect = mode % 2 == 0 ? &clip : nullptr;
            CTransitionRenderer a(1), b(1);
            a.Mosaic(dst, exact, &src, nullptr, clipRect, p, mode, false, tint, value);
            const std::vector<std::uint32_t> gathered(dst.GetPixels(), dst.GetPixels() + 56 * 48);
            dst.FillRect(0xFF406080u, nullptr);
            b.Mosaic(dst, perturbed, &src, nullptr, clipRect, p, mode, false, tint, value);
            for (int i = 0; i < 56 * 48; ++i) {
              ASSERT_EQ(gathered[i], dst.GetPixels()[i])
                  << "mode " << mode << " alpha " << alpha << " opacity " << opacity << " tint "
                  << tint << " p " << p;
            }
          }
        }
      }
    }
  }
}
