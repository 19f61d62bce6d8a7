// The rectangle colour operations.
#include "raster/rect_ops.h"

#include <gtest/gtest.h>

#include "kernel_test_support.h"

namespace kernel_tests {
namespace {

// Checks rectangle operations by their exact pixel results, then by the pixels they must leave
// alone. Each table row gives one operand, one starting pixel and the pixel expected everywhere;
// the first test runs it on a uniform surface in each available kernel form. The later tests cover
// clipping, and filling a whole or an empty surface.
struct CRectCase {
  const char* operation;
  uint32_t colour;  // or the level / shift count
  uint32_t dst;
  uint32_t expected;
};

// Except for FillRectColor, which replaces the whole word, the expected pixels keep the
// destination's top byte. Rounding is part of the contract: AverageRectColor halves before adding,
// so 255 and 1 give 127 + 0 = 127, not 128.
constexpr CRectCase kRectCases[] = {
    {"FillRectColor", 0x12345678, 0x80FFFFFF, 0x12345678},
    {"BlendRectColor", 0x80FF0000, 0xFF0000FF, 0xFF7F007F},
    {"BlendRectColor", 0x00FF0000, 0xFF0000FF, 0xFF0000FF},  // weight 0 does nothing
    {"AverageRectColor", 0x00FFFFFF, 0x80010101, 0x807F7F7F},
    {"ScaleRect", 255, 0x80FF0100, 0x80FE0000},  // level 255 lowers by one
    {"HalveRect", 0, 0x80FF0101, 0x807F0000},
    {"ShiftRect", 3, 0x80FF0808, 0x801F0101},
    {"AddRectColor", 0x00FF0000, 0x80000000, 0x80FE0000},  // 255 adds 254
    {"AddRectColorOpacity", 0x80FF0000, 0x80000010, 0x807F0010},
    {"SubRectColor", 0x00102030, 0x80FFFFFF, 0x80F0E0D0},
    {"SubRectColorOpacity", 0x00FFFFFF, 0x80FFFFFF, 0x80FFFFFF},
    {"MultiplyRectColor", 0x00808080, 0x80FF4002, 0x807F2001},
    {"MultiplyRectColorOpacity", 0xFF000000, 0x80FFFFFF, 0x80000000},  // black at full weight
    {"MultiplyRectColorOpacity", 0x01000000, 0x80FFFFFF, 0x80FDFDFD},  // c' = 254 at weight 1
    {"ScreenRectColor", 0x00808080, 0x80808080, 0x80C0C0C0},
    {"ScreenRectColorOpacity", 0x80FFFFFF, 0x80000000, 0x80808080},
    {"OverlayRectColorOpacity", 0xFF808080, 0x80C81E64, 0x80C81E64},  // grey changes nothing
    {"OverlayRectColor", 0x00FF0000, 0x8040C800, 0x807F9200},
};

TEST(RectOpsTest, OperationsGiveTheirNumbersInEveryForm) {
  for (const CRectCase& c : kRectCases) {
    for (EKernelForm form : AvailableForms()) {
      CFormScope scope(form);
      CSurface dst;
      // A width of 21 is no multiple of 4, 8 or 16, so a loop taking pixels in such groups has
      // leftovers in each row.
      Fill(dst, 21, 3, [&](int, int) { return c.dst; });
      CDraw draw;
      draw.rect = CIntRect(0, 0, 21, 3);
      draw.colour = c.colour;
      // A case has one operand, so both fields receive it: 255 is a level to ScaleRect, 0x00808080
      // a colour to MultiplyRectColor.
      draw.level = static_cast<int>(c.colour);
      if (std::string(c.operation) == "ShiftRect") {
        ShiftRect(dst, draw.rect, draw.level, nullptr);
      } else {
        FindKernel(c.operation).call(dst, dst, draw);
      }
      for (uint32_t p : Pixels(dst))
        ASSERT_EQ(p, c.expected) << c.operation << " " << FormName(form) << std::hex << " " << p;
    }
  }
}

TEST(RectOpsTest, OnlyTheClippedRectangleChanges) {
  CSurface dst;
  Fill(dst, 10, 10, [](int, int) { return 0u; });
  // Surface and clip together cut x 4..20 to 4..6 and y -5..2 to 0..2, leaving four pixels.
  const CIntRect clip{0, 0, 6, 10};
  FillRectColor(dst, CIntRect(4, -5, 20, 2), 0xFFFFFFFF, &clip);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x)
      EXPECT_EQ(dst.GetPixel(x, y), x >= 4 && x < 6 && y < 2 ? 0xFFFFFFFFu : 0u) << x << "," << y;

  const std::vector<uint32_t> before = Pixels(dst);
  for (const CNamedKernel& k : AllKernels()) {
    // FillImage takes no rectangle, so it would rightly change the surface here.
    if (k.usesSource || std::string(k.name) == "FillImage") continue;
    CDraw outside;
    outside.colour = 0xFF808080;
    outside.level = 3;
    // Starts at the first column past the surface, so an edge test off by one would show.
    outside.rect = CIntRect(10, 0, 20, 10);
    k.call(dst, dst, outside);
    CDraw clippedAway = outside;
    // The rectangle covers the whole surface; only the disjoint clip prevents drawing.
    clippedAway.rect = CIntRect(0, 0, 10, 10);
    clippedAway.hasClip = true;
    clippedAway.clip = CIntRect(20, 20, 30, 30);
    k.call(dst, dst, clippedAway);
    EXPECT_EQ(Pixels(dst), before) << k.name;
  }
}

TEST(RectOpsTest, FillImageCoversTheSurfaceAndSkipsAnEmptyOne) {
  CSurface dst;
  Fill(dst, 7, 5, [](int, int) { return 0u; });
  FillImage(dst, 0xFF102030);
  for (uint32_t p : Pixels(dst)) EXPECT_EQ(p, 0xFF102030u);
  // Never given a size, so its pixel pointer is null and must still be null afterwards.
  CSurface empty;
  FillImage(empty, 0xFF102030);  // no pixels: nothing happens
  EXPECT_EQ(empty.GetPixels(), nullptr);
}

}  // namespace
}  // namespace kernel_tests
