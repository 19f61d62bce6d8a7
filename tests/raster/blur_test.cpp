// Tests of the blur passes: the numbers of the box pass at its edges, the alpha and grow
// rules, and every pass against a direct evaluation of the weighted window sums.
#include "raster/blur.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "effects_test_support.h"
#include "kernel_test_support.h"
#include "raster/blur_lines.h"
#include "raster/surface.h"

using effect_tests::MakeFilled;

namespace {

using BlurPassFunction = void (*)(CSurface&, int, int, const CSurface&, const CIntRect*, int, bool);

struct SPass {
  const char* name;
  BlurPassFunction function;
  int kind;  // 1 box, 2 tent, 3 quadratic
  bool vertical;
};

constexpr SPass kPasses[] = {
    {"BoxH", &BlurBoxH, 1, false},        {"BoxV", &BlurBoxV, 1, true},
    {"TentH", &BlurTentH, 2, false},      {"TentV", &BlurTentV, 2, true},
    {"QuadH", &BlurQuadraticH, 3, false}, {"QuadV", &BlurQuadraticV, 3, true},
};

std::uint32_t Channel(std::uint32_t word, int i) { return (word >> (8 * i)) & 0xFF; }

// The output of one pass evaluated straight from the weighted window sums.
std::uint32_t Reference(const CSurface& src, const CIntRect& rect, int kind, bool vertical, int r,
                        bool grow, int line, int position) {
  const int length = vertical ? rect.Height() : rect.Width();
  std::int64_t sums[4] = {0, 0, 0, 0};
  std::int64_t weights = 0;
  std::int64_t total = 0;
  int counted = 0;
  for (int k = -r; k <= r; ++k) {
    const std::int64_t linear = r + 1 - (k < 0 ? -k : k);
    const std::int64_t weight = kind == 1 ? 1 : (kind == 2 ? linear : linear * linear);
    total += weight;
    const int q = position + k;
    const int clamped = q < 0 ? 0 : (q >= length ? length - 1 : q);
    std::uint32_t word = vertical ? src.GetRow(rect.top + clamped)[rect.left + line]
                                  : src.GetRow(rect.top + line)[rect.left + clamped];
    if (grow) {
      if (q != clamped) {
        word &= 0x00FFFFFFu;
      } else if (!src.HasAlpha()) {
        word |= 0xFF000000u;
      }
    }
    if (src.HasAlpha() && (word >> 24) == 0) continue;
    ++counted;
    weights += weight;
    for (int c = 0; c < 4; ++c) sums[c] += weight * Channel(word, c);
  }
  std::uint32_t out = 0;
  if (weights == 0) return 0;
  for (int c = 0; c < 4; ++c) {
    std::int64_t v;
    if (kind == 1) {
      const std::int64_t f = 65535 / (2 * r + 1);
      v = (counted == 2 * r + 1 || c == 3) ? (sums[c] * f) >> 16 : sums[c] / counted;
    } else {
      v = c == 3 ? sums[c] / total : sums[c] / weights;
    }
    out |= static_cast<std::uint32_t>(v & 0xFF) << (8 * c);
  }
  return out;
}

}  // namespace

// Radius 0 box: each channel v of a counted pixel becomes (v x 65535) >> 16, a pixel that
// does not count becomes 0. A negative radius behaves as 0.
TEST(Blur, RadiusZeroBox) {
  CSurface src;
  MakeFilled(src, 4, 1, 0);
  src.SetHasAlpha(true);
  src.GetRow(0)[0] = 0xFF000000u;
  src.GetRow(0)[1] = 0xFF01FF80u;
  src.GetRow(0)[2] = 0x00FFFFFFu;  // transparent: does not count
  src.GetRow(0)[3] = 0x01020304u;
  for (int radius : {0, -3}) {
    CSurface dst;
    MakeFilled(dst, 4, 1, 0x12345678u);
    BlurBoxH(dst, 0, 0, src, nullptr, radius, false);
    EXPECT_EQ(dst.GetRow(0)[0], 0xFE000000u);
    EXPECT_EQ(dst.GetRow(0)[1], 0xFE00FE7Fu);
    EXPECT_EQ(dst.GetRow(0)[2], 0u);
    EXPECT_EQ(dst.GetRow(0)[3], 0x00010203u);
  }
}

// A uniform area of 255 becomes 254 after the horizontal box pass of radius 1 and 253 after
// the vertical one.
TEST(Blur, UniformAreaLosesOneLevelPerBoxPass) {
  CSurface src, mid, out;
  MakeFilled(src, 6, 5, 0xFFFFFFFFu);
  MakeFilled(mid, 6, 5, 0);
  MakeFilled(out, 6, 5, 0);
  BlurBoxH(mid, 0, 0, src, nullptr, 1, false);
  BlurBoxV(out, 0, 0, mid, nullptr, 1, false);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) {
      EXPECT_EQ(mid.GetRow(y)[x], 0xFEFEFEFEu);
      EXPECT_EQ(out.GetRow(y)[x], 0xFDFDFDFDu);
    }
}

// Transparent pixels leave the colour average but lower the alpha; a whole transparent window
// gives transparent black.
TEST(Blur, TransparentPixelsAndTheBoxEdge) {
  CSurface src;
  MakeFilled(src, 8, 1, 0x00000000u);
  src.SetHasAlpha(true);
  src.GetRow(0)[4] = 0xFF1020F0u;
  src.GetRow(0)[5] = 0xFF3040A0u;
  src.GetRow(0)[6] = 0xFF3040A0u;
  src.GetRow(0)[7] = 0xFF3040A0u;
  CSurface dst;
  MakeFilled(dst, 8, 1, 0x12345678u);
  BlurBoxH(dst, 0, 0, src, nullptr, 1, false);
  EXPECT_EQ(dst.GetRow(0)[4], (169u << 24) | (((0x10 + 0x30) / 2) << 16) |
                                  (((0x20 + 0x40) / 2) << 8) | ((0xF0 + 0xA0) / 2));
  EXPECT_EQ(dst.GetRow(0)[3], (84u << 24) | 0x1020F0u);
  EXPECT_EQ(dst.GetRow(0)[1], 0u);
}

// Grow, radius 1, an opaque picture without alpha: one extra column each side, alpha 84.
TEST(Blur, GrowAddsASoftMargin) {
  CSurface src;
  MakeFilled(src, 3, 2, 0x00405060u);  // no has-alpha flag; the fourth byte is ignored
  CSurface dst;
  MakeFilled(dst, 7, 2, 0xDEADBEEFu);
  BlurBoxH(dst, 2, 0, src, nullptr, 1, true);
  const auto edge = [](std::uint32_t v) { return (3 * v * 21845) >> 16; };
  const std::uint32_t margin = (84u << 24) | (edge(0x40) << 16) | (edge(0x50) << 8) | edge(0x60);
  EXPECT_EQ(dst.GetRow(0)[1], margin);
  EXPECT_EQ(dst.GetRow(0)[5], margin);
  EXPECT_EQ(dst.GetRow(0)[0], 0xDEADBEEFu);
  EXPECT_EQ(dst.GetRow(0)[6], 0xDEADBEEFu);
  EXPECT_EQ(dst.GetRow(0)[3] >> 24, 254u);
}

// Every pass equals the direct window sums, for random pictures with and without alpha,
// radii from 0 past the picture's size, source rectangles, grow, placement and clipping.
TEST(Blur, PassesEqualTheirWindowSums) {
  std::mt19937 random(4321);
  for (int trial = 0; trial < 60; ++trial) {
    const int w = 1 + static_cast<int>(random() % 13);
    const int h = 1 + static_cast<int>(random() % 11);
    CSurface src;
    MakeFilled(src, w, h, 0);
    const bool alpha = trial % 2 == 0;
    src.SetHasAlpha(alpha);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        std::uint32_t word = random();
        if (random() % 3 == 0) word &= 0x00FFFFFFu;
        src.GetRow(y)[x] = word;
      }
    CIntRect rect(0, 0, w, h);
    const bool withRect = trial % 3 == 0 && w > 2 && h > 2;
    if (withRect) rect = CIntRect(1, 1, w - 1, h);
    const int r = static_cast<int>(random() % 9);
    const bool grow = trial % 4 < 2;
    const int px = static_cast<int>(random() % 5) - 2;
    const int py = static_cast<int>(random() % 5) - 2;
    for (const SPass& pass : kPasses) {
      CSurface dst;
      MakeFilled(dst, w + 6, h + 6, 0xDEADBEEFu);
      pass.function(dst, px + 3, py + 3, src, withRect ? &rect : nullptr, r, grow);
      for (int y = 0; y < h + 6; ++y) {
        for (int x = 0; x < w + 6; ++x) {
          const int along = pass.vertical ? y - (py + 3) : x - (px + 3);
          const int line = pass.vertical ? x - (px + 3) : y - (py + 3);
          const int lines = pass.vertical ? rect.Width() : rect.Height();
          const int length = pass.vertical ? rect.Height() : rect.Width();
          const int reach = grow ? r : 0;
          const bool inside =
              line >= 0 && line < lines && along >= -reach && along < length + reach;
          const std::uint32_t expected =
              inside ? Reference(src, rect, pass.kind, pass.vertical, r, grow, line, along)
                     : 0xDEADBEEFu;
          ASSERT_EQ(dst.GetRow(y)[x], expected)
              << pass.name << " trial " << trial << " r " << r << " at " << x << "," << y;
        }
      }
    }
  }
}

// A source rectangle reaching beyond the source is cut to it instead of reading outside.
TEST(Blur, SourceRectangleIsCutToTheSource) {
  CSurface src;
  MakeFilled(src, 5, 4, 0xFF102030u);
  src.GetRow(3)[4] = 0xFFF0E0D0u;
  const CIntRect beyond(2, 1, 40, 30);
  const CIntRect inside(2, 1, 5, 4);
  for (const SPass& pass : kPasses) {
    CSurface a, b;
    MakeFilled(a, 8, 8, 0);
    MakeFilled(b, 8, 8, 0);
    pass.function(a, 1, 1, src, &beyond, 2, true);
    pass.function(b, 1, 1, src, &inside, 2, true);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(a.GetPixels()[i], b.GetPixels()[i]) << pass.name;
  }
}

// The vector forms (4 and 8 lines side by side, rows read and written in transposed blocks; rows
// of radius up to 2 one at a time, 4 or 8 outputs a step) give the plain form's words: pictures
// with and without alpha whose sizes leave partial groups of lines and steps, radii from 0 past the
// largest box and tent (total weight 256 at radius 15) the vector forms average by table and the
// largest window they take, with grow, placements and a clip by the destination.
TEST(Blur, VectorFormsEqualThePlainForm) {
  using kernel_tests::AvailableForms;
  using kernel_tests::CFormScope;
  using kernel_tests::FormName;
  std::mt19937 random(99);
  CSurface src;
  MakeFilled(src, 45, 29, 0);
  for (int y = 0; y < 29; ++y)
    for (int x = 0; x < 45; ++x) {
      std::uint32_t word = random();
      if (random() % 4 == 0) word &= 0x00FFFFFFu;
      src.GetRow(y)[x] = word;
    }
  const CIntRect part(3, 2, 44, 27);
  for (bool alpha : {true, false}) {
    src.SetHasAlpha(alpha);
    for (int r : {0, 1, 2, 5, 15, 16, 45, 46, 128, 129}) {
      for (const SPass& pass : kPasses) {
        for (bool grow : {false, true}) {
          std::vector<std::uint32_t> plain;
          for (EKernelForm form : AvailableForms()) {
            CFormScope scope(form);
            CSurface dst;
            MakeFilled(dst, 61, 40, 0x12345678u);
            pass.function(dst, -4 + r % 3, 5 - r % 4, src, r % 2 == 0 ? &part : nullptr, r, grow);
            const std::vector<std::uint32_t> got(dst.GetPixels(), dst.GetPixels() + 61 * 40);
            if (form == EKernelForm::Plain) {
              plain = got;
            } else {
              ASSERT_EQ(got, plain) << pass.name << " " << FormName(form) << " r " << r
                                    << (alpha ? " alpha" : "") << (grow ? " grow" : "");
            }
          }
        }
      }
    }
  }
}

// The box blur's vector forms average by multiplying: the multiplier of every count they use
// gives the integer quotient for every sum a window of that many pixels can hold, within 32 bits.
TEST(Blur, BoxAverageMultipliersDivideExactly) {
  for (int count = 1; count <= kLargestBoxMultiplierCount; ++count) {
    const std::uint64_t multiplier = BoxAverageMultiplier(count);
    for (std::uint64_t sum = 0; sum <= 255u * static_cast<std::uint64_t>(count); ++sum) {
      const std::uint64_t product = sum * multiplier;
      ASSERT_LT(product, std::uint64_t{1} << 32) << count << " " << sum;
      ASSERT_EQ(product >> 24, sum / static_cast<std::uint64_t>(count)) << count << " " << sum;
    }
  }
}
