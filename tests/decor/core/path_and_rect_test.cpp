// The path helpers, target resolution, the rectangle list with its cutting of the redraw
// region, and the shared text scale.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "decor/core/decor_path.h"
#include "decor/core/rect_list.h"
#include "decor/core/shared_text_scale.h"
#include "foundation/exception.h"
#include "foundation/text_encoding.h"
#include "platform/headless/headless_platform.h"
#include "tests/decor/core/decor_test_support.h"

namespace {

using decor_test::CFakeContext;

// Prefixes cover a path and what lies below it, never a longer name.
TEST(DecorPath, PrefixesAndSplits) {
  struct SCase {
    const char* prefix;
    const char* path;
    bool covers;
  };
  constexpr SCase kCases[] = {
      {"", "a", false},   {"", "", false},        {"a", "a", true},    {"a", "a/b", true},
      {"a", "ab", false}, {"a/b", "a/b/c", true}, {"a/b", "a", false},
  };
  for (const SCase& c : kCases)
    EXPECT_EQ(IsPathPrefix(c.prefix, c.path), c.covers) << c.prefix << " " << c.path;

  struct SSplit {
    std::string path, first, rest;
  };
  // 0x95 0x2F is one double-byte character whose second byte equals "/".
  const SSplit kSplits[] = {
      {"a/b/c", "a", "b/c"}, {"abc", "abc", ""},          {"", "", ""},
      {"/x", "", "x"},       {"\x95/a/b", "\x95/a", "b"},
  };
  for (const SSplit& s : kSplits) {
    std::string first, rest;
    SplitDecorPath(s.path, first, rest);
    EXPECT_EQ(first, s.first) << s.path;
    EXPECT_EQ(rest, s.rest) << s.path;
  }
}

// The four target kinds: the decor, the root of the script context found upwards, the root of
// its own context, the root of its stage; null where there is none; any other kind is fatal.
TEST(DecorPath, ResolveTargetDecor) {
  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  CFakeContext outer, inner;
  CNode stageRoot(0, 0, 0), script(0, 0, 0), decor(0, 0, 0);
  outer.root = &stageRoot;
  inner.root = &script;
  stageRoot.SetContext(&outer);
  static char stageToken;
  stageRoot.SetStage(reinterpret_cast<CStage*>(&stageToken));
  auto* scriptChild = new CNode(0, 0, 0);
  stageRoot.AddChild("obj", scriptChild);
  scriptChild->SetContext(&inner);
  auto* leaf = new CNode(0, 0, 0);
  scriptChild->AddChild("leaf", leaf);

  EXPECT_EQ(ResolveTargetDecor(leaf, 1), leaf);
  EXPECT_EQ(ResolveTargetDecor(leaf, 2), &stageRoot);  // the top decor's own context
  EXPECT_EQ(ResolveTargetDecor(leaf, 3), &script);
  EXPECT_EQ(ResolveTargetDecor(leaf, 4), &stageRoot);
  // A decor of no stage and no context.
  EXPECT_EQ(ResolveTargetDecor(&decor, 2), nullptr);
  EXPECT_EQ(ResolveTargetDecor(&decor, 3), nullptr);
  EXPECT_EQ(ResolveTargetDecor(&decor, 4), nullptr);

  EXPECT_THROW(ResolveTargetDecor(leaf, 5), CException_Internal);
  ASSERT_EQ(headless.messageBoxes.Shown().size(), 1u);
  EXPECT_NE(headless.messageBoxes.Shown()[0].text.find("Code: KR07VX-1.0-20557-213 [00000000]"),
            std::string::npos);
}

// The four pieces of a rectangle around another come below, above, left, right.
TEST(RectList, SplitRectAround) {
  std::vector<CIntRect> out;
  SplitRectAround({0, 0, 100, 100}, {25, 25, 75, 75}, out);
  EXPECT_EQ(out, (std::vector<CIntRect>{
                     {0, 75, 100, 100}, {0, 0, 100, 25}, {0, 25, 25, 75}, {75, 25, 100, 75}}));
  out.clear();
  SplitRectAround({0, 0, 100, 100}, {100, 0, 200, 100}, out);  // only touching: no overlap
  EXPECT_EQ(out, (std::vector<CIntRect>{{0, 0, 100, 100}}));
  out.clear();
  SplitRectAround({0, 0, 100, 100}, {-10, 50, 110, 200}, out);  // covers the lower half
  EXPECT_EQ(out, (std::vector<CIntRect>{{0, 0, 100, 50}}));
}

std::vector<CIntRect> Rects(const CRectList& list) {
  return std::vector<CIntRect>(list.begin(), list.end());
}

// Neighbours that share a whole edge merge, in passes until nothing more joins; others stay.
TEST(RectList, MergeAdjacent) {
  struct SCase {
    std::vector<CIntRect> in, out;
  };
  const SCase kCases[] = {
      {{{0, 0, 50, 10}, {50, 0, 100, 10}}, {{0, 0, 100, 10}}},
      {{{0, 10, 50, 20}, {0, 0, 50, 10}}, {{0, 0, 50, 20}}},
      {{{0, 0, 50, 10}, {50, 0, 100, 20}}, {{0, 0, 50, 10}, {50, 0, 100, 20}}},
      // Four quarters become one square over two passes.
      {{{0, 0, 10, 10}, {10, 10, 20, 20}, {10, 0, 20, 10}, {0, 10, 10, 20}}, {{0, 0, 20, 20}}},
  };
  for (const SCase& c : kCases) {
    CRectList list;
    for (const CIntRect& r : c.in) list.Append(r);
    list.MergeAdjacent();
    EXPECT_EQ(Rects(list), c.out);
    EXPECT_EQ(list.GetCount(), static_cast<int>(c.out.size()));
  }
}

// Nodes given up by a merge or a clear are reused before anything new is allocated.
TEST(RectList, ReusesFreeNodes) {
  CRectList list;
  list.Append({0, 0, 50, 10});
  list.Append({50, 0, 100, 10});
  list.MergeAdjacent();
  EXPECT_EQ(list.GetAllocated(), 2);
  list.Append({0, 50, 10, 60});
  EXPECT_EQ(list.GetAllocated(), 2);
  list.Clear();
  EXPECT_TRUE(list.IsEmpty());
  for (int i = 0; i < 3; ++i) list.Append({i * 20, 0, i * 20 + 10, 10});
  EXPECT_EQ(list.GetAllocated(), 3);
  EXPECT_EQ(Rects(list), (std::vector<CIntRect>{{0, 0, 10, 10}, {20, 0, 30, 10}, {40, 0, 50, 10}}));
}

// An opaque decor takes its share and cuts it out of the region; a see-through one only takes
// its share; a clip limits both; an empty share changes nothing.
TEST(RectList, AddVisiblePart) {
  CDrawRegion region(std::vector<CIntRect>{{0, 0, 100, 100}, {100, 0, 200, 100}});
  CRectList top;
  top.AddVisiblePart(true, region, {50, 25, 150, 75}, nullptr);
  EXPECT_EQ(Rects(top), (std::vector<CIntRect>{{50, 25, 150, 75}}));  // the two pieces merged
  EXPECT_EQ(region.GetRects(), (std::vector<CIntRect>{{0, 75, 100, 100},
                                                      {0, 0, 100, 25},
                                                      {0, 25, 50, 75},
                                                      {100, 75, 200, 100},
                                                      {100, 0, 200, 25},
                                                      {150, 25, 200, 75}}));

  CRectList below;
  below.AddVisiblePart(false, region, {0, 0, 200, 100}, nullptr);
  // The six pieces left, merged where they share an edge.
  EXPECT_EQ(Rects(below),
            (std::vector<CIntRect>{
                {0, 75, 200, 100}, {0, 0, 200, 25}, {0, 25, 50, 75}, {150, 25, 200, 75}}));
  const CIntRect clip(0, 0, 10, 10);
  CRectList clipped;
  clipped.AddVisiblePart(false, region, {0, 0, 200, 100}, &clip);
  EXPECT_EQ(Rects(clipped), (std::vector<CIntRect>{{0, 0, 10, 10}}));
  CRectList none;
  none.AddVisiblePart(true, region, {300, 0, 300, 10}, nullptr);
  EXPECT_TRUE(none.IsEmpty());
  EXPECT_EQ(region.GetRects().size(), 6u);
}

// The region's index hands each decor exactly the rectangles a plain scan over the region
// finds, in the region's order: over cell grids of 1 to 80 rectangles (the index serves 5 to
// 64), cut by opaque decors between the lookups, for rectangles inside, across and outside.
TEST(DrawRegion, IndexFindsWhatAPlainScanFinds) {
  std::mt19937 random(69);
  std::uniform_int_distribution<int> coordinate(-50, 850), size(1, 300), count(1, 80);
  for (int round = 0; round < 300; ++round) {
    // Disjoint cells of a grid over 800 x 600, as the update region hands them out.
    const int cells = count(random);
    const int columns = 1 + static_cast<int>(random() % 10);
    std::vector<CIntRect> rects;
    for (int i = 0; i < cells; ++i) {
      const int column = i % columns, row = i / columns;
      const int width = 800 / columns, height = 600 / ((cells + columns - 1) / columns);
      rects.push_back(
          {column * width, row * height, column * width + width - (i % 3), row * height + height});
    }
    CDrawRegion region(rects);
    for (int lookup = 0; lookup < 20; ++lookup) {
      const int left = coordinate(random), top = coordinate(random);
      const CIntRect rect(left, top, left + size(random), top + size(random));
      if (lookup % 5 == 4) {
        CRectList cover;
        cover.CutOut(region, rect);
        continue;
      }
      std::vector<CIntRect> expected;
      for (const CIntRect& g : region.GetRects()) {
        CIntRect overlap;
        if (ClipRect(overlap, rect, g)) expected.push_back(overlap);
      }
      CRectList list;
      list.AddIntersections(region, rect);
      ASSERT_EQ(Rects(list), expected) << "round " << round << " lookup " << lookup;
    }
  }
}

// Opaque decors cutting a region of many small rectangles (more than the bucket index serves, as
// when pictures over the changed areas cut it to pieces): after every cut the region holds
// exactly the pixels it held less the cut rectangle, in disjoint rectangles; the cover takes
// exactly the pixels of the cut rectangle that the region held; a see-through decor then takes
// the region's pixels under it. Checked against a map of the pixels of a 120 x 90 area.
TEST(DrawRegion, CutsOfManyPiecesKeepTheRegionsPixels) {
  static constexpr int kWidth = 120, kHeight = 90;
  std::mt19937 random(70);
  std::uniform_int_distribution<int> coordinate(-10, 120), size(1, 40);
  const auto paint = [](std::vector<int>& pixels, const CIntRect& r, int add) {
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, kHeight); ++y) {
      for (int x = std::max(r.left, 0); x < std::min(r.right, kWidth); ++x)
        pixels[y * kWidth + x] += add;
    }
  };
  for (int round = 0; round < 20; ++round) {
    // A grid of 10 x 10 cells of 12 x 9 pixels, some left out.
    std::vector<CIntRect> rects;
    for (int i = 0; i < 100; ++i) {
      if (random() % 7 == 0) continue;
      rects.push_back({i % 10 * 12, i / 10 * 9, i % 10 * 12 + 12, i / 10 * 9 + 9});
    }
    CDrawRegion region(rects);
    std::vector<int> held(kWidth * kHeight, 0);
    for (const CIntRect& r : rects) paint(held, r, 1);
    for (int cut = 0; cut < 40; ++cut) {
      const int left = coordinate(random), top = coordinate(random);
      const CIntRect rect(left, top, left + size(random), top + size(random));
      std::vector<int> expectedTaken(kWidth * kHeight, 0);
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          const bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
          if (inside && held[y * kWidth + x] != 0) {
            expectedTaken[y * kWidth + x] = 1;
            held[y * kWidth + x] = 0;
          }
        }
      }
      CRectList cover;
      cover.CutOut(region, rect);
      std::vector<int> taken(kWidth * kHeight, 0);
      for (const CIntRect& r : Rects(cover)) paint(taken, r, 1);
      ASSERT_EQ(taken, expectedTaken) << "round " << round << " cut " << cut;
      std::vector<int> kept(kWidth * kHeight, 0);
      for (const CIntRect& r : region.GetRects()) paint(kept, r, 1);
      // Disjoint: no pixel is held twice.
      ASSERT_EQ(kept, held) << "round " << round << " cut " << cut;
    }
    CRectList below;
    below.AddIntersections(region, {0, 0, kWidth, kHeight});
    std::vector<int> under(kWidth * kHeight, 0);
    for (const CIntRect& r : Rects(below)) paint(under, r, 1);
    EXPECT_EQ(under, held) << "round " << round;
  }
}

// Setting the shared text scale redraws the registered decors only when the value changes.
TEST(SharedTextScale, RedrawsOnChangeOnly) {
  CNode text(0, 0, 0);
  CSharedTextScale scale;
  scale.Register(&text);
  EXPECT_EQ(scale.Get(), 1.0);
  scale.Set(1.0 + 1e-9);
  EXPECT_FALSE(text.IsDirty());
  scale.Set(1.5);
  EXPECT_TRUE(text.IsDirty());
  EXPECT_EQ(scale.Get(), 1.5);
  text.EndFrame();
  scale.Unregister(&text);
  scale.Set(2.0);
  EXPECT_FALSE(text.IsDirty());
}

}  // namespace
