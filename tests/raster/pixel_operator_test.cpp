// The blend-mode operators, the weight sources and the fade operators.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

#include "foundation/exception.h"
#include "foundation/random.h"
#include "platform/headless/headless_platform.h"
#include "raster/kernel_switches.h"
#include "raster/pixel_operator.h"

namespace {

using Pixel = std::uint32_t;

constexpr Pixel Argb(int a, int r, int g, int b) {
  return (Pixel(a) << 24) | (Pixel(r) << 16) | (Pixel(g) << 8) | Pixel(b);
}
constexpr Pixel Grey(int a, int v) { return Argb(a, v, v, v); }

Pixel Full(int mode, Pixel dst, Pixel src) {
  GetPixelOperator(mode).ApplyFull(&dst, &src);
  return dst;
}
Pixel Weighted(int mode, Pixel dst, Pixel src, int weight) {
  GetPixelOperator(mode).ApplyWeighted(&dst, &src, &weight);
  return dst;
}

// Each name of the table maps to its number; lookups are exact and case-sensitive.
TEST(BlendModeNames, FindBlendModeMapsEveryNameAndRejectsOthers) {
  struct Case {
    const char* name;
    int mode;
  };
  constexpr Case kCases[] = {{"Normal", 1},       {"Add", 2},          {"Sub", 3},
                             {"Multiply", 4},     {"Screen", 5},       {"Overlay", 6},
                             {"SoftLight", 7},    {"HardLight", 8},    {"VividLight", 9},
                             {"LinearLight", 10}, {"PinLight", 11},    {"Dodge", 12},
                             {"Dodge5", 13},      {"LinearDodge", 14}, {"Burn", 15},
                             {"Burn5", 16},       {"LinearBurn", 17},  {"Darken", 18},
                             {"Lighten", 19},     {"HardMix", 20},     {"Difference", 21},
                             {"Difference5", 22}, {"Exclusion", 23},   {"Dissolve", 24},
                             {"Hue", 25},         {"Saturation", 26},  {"Color", 27},
                             {"Luminosity", 28},  {"normal", 0},       {"", 0},
                             {"Normal ", 0},      {"Colour", 0}};
  for (const Case& c : kCases) {
    EXPECT_EQ(FindBlendMode(c.name), c.mode) << c.name;
    if (c.mode != 0) {
      EXPECT_STREQ(GetBlendModeName(c.mode), c.name);
    }
  }
}

// A number outside 1..28 is a broken internal state: the internal-error box, then the throw.
TEST(BlendModeNames, GetPixelOperatorRejectsNumbersOutsideTheTable) {
  auto& platform = platform::headless::InstallHeadless();
  for (int bad : {0, 29, -1}) {
    EXPECT_THROW(GetPixelOperator(bad), CException_Internal) << bad;
  }
  const auto shown = platform.messageBoxes.Shown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_NE(shown[0].caption.find("Internal Error"), std::string::npos);
  EXPECT_NE(shown[0].text.find("10066-182"), std::string::npos);
  EXPECT_NO_THROW(GetPixelOperator(28));
}

// The weight sources: 255 (not 256) is the full threshold, lower opacities are stored as given.
TEST(OpacitySources, ChooseAndWeighByAlphaAndOpacity) {
  const Pixel opaque = Grey(255, 9);
  const Pixel halfAlpha = Grey(128, 9);
  EXPECT_EQ(GetOpacitySource(false, 255).GetWeight(nullptr, &halfAlpha), 255);
  EXPECT_EQ(GetOpacitySource(false, 300).GetWeight(nullptr, &halfAlpha), 255);
  EXPECT_TRUE(GetOpacitySource(false, 300).IsAlwaysFull());
  EXPECT_EQ(GetOpacitySource(false, 254).GetWeight(nullptr, &opaque), 254);
  EXPECT_EQ(GetOpacitySource(false, 0).GetWeight(nullptr, &opaque), 0);
  EXPECT_EQ(GetOpacitySource(true, 255).GetWeight(nullptr, &halfAlpha), 128);
  EXPECT_EQ(GetOpacitySource(true, 254).GetWeight(nullptr, &opaque), 254);
  EXPECT_EQ(GetOpacitySource(true, 127).GetWeight(nullptr, &halfAlpha), 64);
  EXPECT_FALSE(GetOpacitySource(true, 255).IsAlwaysFull());

  // The stored opacity is shared: a later call changes what an earlier holder sees.
  COpacitySource& first = GetOpacitySource(false, 10);
  GetOpacitySource(false, 20);
  EXPECT_EQ(first.GetWeight(nullptr, &opaque), 20);

  // The row form gives the per-pixel weights.
  const Pixel row[3] = {Grey(0, 1), Grey(200, 1), Grey(255, 1)};
  int weights[3] = {};
  GetOpacitySource(true, 100).GetWeightRow(nullptr, row, 3, weights);
  EXPECT_EQ(weights[0], 0);
  EXPECT_EQ(weights[1], 78);   // (200 x 101) >> 8
  EXPECT_EQ(weights[2], 100);  // (255 x 101) >> 8
}

// Spot values of the mode arithmetic, one channel value on all three colour channels.
TEST(BlendModeArithmetic, SpotValues) {
  struct Case {
    int mode;
    int weight;  // 255: full weight
    int d;
    int s;
    int expected;
  };
  constexpr Case kCases[] = {
      {4, 255, 255, 255, 254},  // Multiply white on white
      {5, 255, 0, 0, 1},        // Screen over black raises by one
      {5, 255, 100, 0, 101},
      {5, 255, 255, 0, 255},
      {6, 255, 100, 128, 100},                      // Overlay with grey, d < 128
      {6, 255, 200, 128, 255 - ((127 * 55) >> 7)},  // d >= 128
      {6, 255, 128, 0, 255 - ((255 * 127) >> 7)},
      {7, 255, 77, 128, 77},  // Soft light with grey leaves d
      {7, 255, 200, 128, 200},
      {12, 255, 0, 255, 255},  // Dodge with white
      {12, 255, 100, 155, 255},
      {12, 255, 50, 155, (50 * 255) / 100},
      {15, 255, 255, 0, 0},  // Burn with black
      {15, 255, 200, 100, (200 - 255) * 255 / 100 + 255},
      {2, 255, 200, 100, 255},  // Add saturates
      {2, 128, 200, 100, 250},
      {3, 255, 50, 100, 0},  // Sub saturates
      {3, 128, 100, 100, 50},
      {4, 128, 100, 0, (128 * 100) >> 8},  // Multiply pulls black toward white
      {9, 255, 200, 0, 0},                 // Vivid light, s = 0 has no divisor
      {9, 255, 100, 255, 255},
      {10, 255, 100, 200, 245},
      {11, 255, 100, 20, 40},
      {11, 255, 100, 250, 245},
      {13, 254, 1, 255, 255 / (255 - 253)},  // Dodge5 pulls the source
      {14, 255, 200, 100, 255},
      {17, 255, 100, 100, 0},
      {18, 255, 100, 50, 50},
      {19, 255, 100, 50, 100},
      {20, 255, 100, 155, 255},
      {20, 255, 100, 154, 0},
      {21, 255, 100, 30, 70},
      {21, 128, 100, 30, 100 - ((30 * 128) >> 8)},
      {21, 128, 30, 100, 100 + (((60 - 100) * 127) >> 8) - 30},
      {22, 128, 100, 30, 100 - ((30 * 128) >> 8)},
      {23, 255, 0, 0, 0},
      {23, 255, 255, 0, 255},
      {23, 255, 128, 77, 128},
      {1, 128, 100, 200, (200 * 128 + 100 * 128) >> 8},
  };
  for (const Case& c : kCases) {
    const Pixel dst = Grey(0x5A, c.d);
    const Pixel src = Grey(0x33, c.s);
    const Pixel got =
        c.weight == 255 ? Full(c.mode, dst, src) : Weighted(c.mode, dst, src, c.weight);
    EXPECT_EQ(got, Grey(0x5A, c.expected))
        << GetBlendModeName(c.mode) << " w=" << c.weight << " d=" << c.d << " s=" << c.s;
  }
}

// Normal copies the source alpha only at full weight; every other mode keeps the destination's.
TEST(BlendModeArithmetic, AlphaByteRules) {
  const Pixel dst = Argb(0x11, 10, 20, 30);
  const Pixel src = Argb(0xEE, 200, 100, 50);
  EXPECT_EQ(Full(1, dst, src), src);
  EXPECT_EQ(Weighted(1, dst, src, 254) >> 24, 0x11u);
  for (int mode = 2; mode <= kBlendModeCount; ++mode) {
    if (mode == 24) continue;  // dissolve copies whole pixels
    EXPECT_EQ(Full(mode, dst, src) >> 24, 0x11u) << GetBlendModeName(mode);
    EXPECT_EQ(Weighted(mode, dst, src, 100) >> 24, 0x11u) << GetBlendModeName(mode);
  }
}

// Darken never lightens and Lighten never darkens a channel, at any weight.
TEST(BlendModeArithmetic, DarkenAndLightenMoveOneWayOnly) {
  for (int d = 0; d < 256; d += 5) {
    for (int s = 0; s < 256; s += 7) {
      for (int w : {1, 64, 128, 200, 254, 255}) {
        const int darker = static_cast<int>(Weighted(18, Grey(0, d), Grey(0, s), w) & 0xFF);
        const int lighter = static_cast<int>(Weighted(19, Grey(0, d), Grey(0, s), w) & 0xFF);
        EXPECT_LE(darker, d);
        EXPECT_GE(darker, std::min(d, s));
        EXPECT_GE(lighter, d);
        EXPECT_LE(lighter, std::max(d, s));
      }
    }
  }
}

// The component modes: a grey has no hue, so its chroma is 0 and only the luma survives.
TEST(BlendModeArithmetic, HueChromaLumaModes) {
  EXPECT_EQ(Full(28, Grey(0x80, 100), Grey(0xFF, 200)), Grey(0x80, 200));  // Luminosity
  EXPECT_EQ(Full(27, Grey(0x80, 100), Grey(0xFF, 200)), Grey(0x80, 100));  // Color of a grey
  // Saturation of a grey source removes the destination's chroma at its own luma.
  const Pixel red = Argb(0, 255, 0, 0);
  EXPECT_EQ(Full(26, red, Grey(0, 50)), Grey(0, 76));  // red's luma: (255 x 19595) >> 16
  // Hue keeps a grey destination grey: its chroma is 0.
  EXPECT_EQ(Full(25, Grey(0, 90), red), Grey(0, 90));
  // The weighted form mixes the joined colour by mix256.
  EXPECT_EQ(Weighted(28, Grey(0, 100), Grey(0, 200), 128),
            Grey(0, 150));  // (200 x 128 + 100 x 128) >> 8
}

// ApplyWeighted: 255 is the full path, 0 and below leave the pixel, the rest the weighted path.
TEST(BlendModeArithmetic, WeightRuleDispatch) {
  const Pixel dst = Argb(1, 2, 3, 4);
  const Pixel src = Argb(200, 100, 50, 25);
  for (int mode = 1; mode <= kBlendModeCount; ++mode) {
    EXPECT_EQ(Weighted(mode, dst, src, 0), dst);
    EXPECT_EQ(Weighted(mode, dst, src, -5), dst);
    EXPECT_EQ(Weighted(mode, dst, src, 255), Full(mode, dst, src));
  }
}

// A dissolve at a partial weight copies whole source pixels at places fixed by the destination
// addresses, so drawing it twice into one buffer gives the same pixels.
TEST(Dissolve, RepeatedDrawIntoOneBufferIsIdentical) {
  constexpr int kCount = 4096;
  std::vector<Pixel> buffer(kCount, Grey(0x10, 20));
  std::vector<Pixel> src(kCount, Argb(0xF0, 250, 40, 90));
  std::vector<int> weights(kCount, 96);
  const CPixelOperator& dissolve = GetPixelOperator(24);
  dissolve.ApplyRow(buffer.data(), src.data(), weights.data(), kCount);
  const std::vector<Pixel> first = buffer;
  std::fill(buffer.begin(), buffer.end(), Grey(0x10, 20));
  dissolve.ApplyRow(buffer.data(), src.data(), weights.data(), kCount);
  EXPECT_EQ(buffer, first);

  int copied = 0;
  for (int i = 0; i < kCount; ++i) {
    ASSERT_TRUE(first[i] == src[i] || first[i] == Grey(0x10, 20));
    copied += first[i] == src[i];
  }
  // The per-pixel form picks the same pixels in the same buffer.
  std::fill(buffer.begin(), buffer.end(), Grey(0x10, 20));
  for (int i = 0; i < kCount; ++i) dissolve.ApplyWeighted(&buffer[i], &src[i], &weights[i]);
  EXPECT_EQ(buffer, first);
  // About 96 / 256 of the pixels take the source.
  EXPECT_GT(copied, kCount * 25 / 100);
  EXPECT_LT(copied, kCount * 50 / 100);
}

// The first lookup of an operator, whatever its mode, draws the dissolve table from the
// generator in index order and nothing more, so a run seeded after it draws the same numbers
// whichever mode the process used first. Each case runs in a fresh process.
TEST(Dissolve, FirstLookupOfAnyModeDrawsTheWholeTableAndNothingMore) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  constexpr unsigned kSeed = 4321;
  constexpr int kWeight = 100;
  for (const int firstMode : {1, 7, 24, kBlendModeCount}) {
    const auto check = [&] {
      CrtSrand(kSeed);
      GetPixelOperator(firstMode);
      // The stream the table took, from the same seed.
      std::uint32_t state = kSeed;
      const auto next = [&state] {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & kCrtRandMax);
      };
      std::vector<int> table(65536);
      for (int& entry : table) entry = next() & 0xFF;
      if (CrtRand() != next()) std::exit(2);
      // A dissolve takes the source where the entry at the destination's address is below the
      // weight.
      constexpr int kCount = 20000;
      std::vector<Pixel> dst(kCount, Grey(0x10, 20));
      const std::vector<Pixel> src(kCount, Argb(0xF0, 250, 40, 90));
      const std::vector<int> weights(kCount, kWeight);
      GetPixelOperator(24).ApplyRow(dst.data(), src.data(), weights.data(), kCount);
      for (int i = 0; i < kCount; ++i) {
        const auto index = reinterpret_cast<std::uintptr_t>(&dst[i]) & 0xFFFF;
        if ((dst[i] == src[i]) != (table[index] < kWeight)) std::exit(3);
      }
      std::exit(0);
    };
    EXPECT_EXIT(check(), testing::ExitedWithCode(0), "") << "first mode " << firstMode;
  }
}

// The row forms of every operator, in the plain and the fast build, give the bytes of the
// per-pixel calls over random pixels, for weights at random and for the rows the row forms treat
// as one run: all partial, all full, all nothing, and a sprite's runs of nothing, rim and inside;
// over whole rows and over spans of odd lengths from odd starts.
TEST(BlendModeForms, RowFormsEqualPerPixelCallsInEveryForm) {
  std::mt19937 random(1234);
  constexpr int kCount = 999;
  std::vector<Pixel> dst(kCount);
  std::vector<Pixel> src(kCount);
  for (int i = 0; i < kCount; ++i) {
    dst[i] = random();
    src[i] = random();
  }
  const auto pattern = [&](auto weightAt) {
    std::vector<int> weights(kCount);
    for (int i = 0; i < kCount; ++i) weights[i] = weightAt(i);
    return weights;
  };
  const std::vector<std::vector<int>> weightRows = {
      pattern([&](int) {
        const int pick = static_cast<int>(random() % 8);
        return pick == 0 ? 0 : pick == 1 ? 255 : static_cast<int>(random() % 256);
      }),
      pattern([](int) { return 0xCC; }),
      pattern([](int i) { return 1 + i % 254; }),
      pattern([](int) { return 255; }),
      pattern([](int i) { return i % 2 == 0 ? 0 : -7; }),
      pattern([](int i) {
        const int edge = std::abs(i % 160 - 80);
        return edge > 70 ? 0 : edge < 66 ? 255 : (70 - edge) * 63;
      }),
  };
  for (int mode = 1; mode <= kBlendModeCount; ++mode) {
    const CPixelOperator& op = GetPixelOperator(mode);
    std::vector<Pixel> expectedFull = dst;
    for (int i = 0; i < kCount; ++i) op.ApplyFull(&expectedFull[i], &src[i]);
    for (std::size_t row = 0; row < weightRows.size(); ++row) {
      const std::vector<int>& weights = weightRows[row];
      std::vector<Pixel> expected = dst;
      for (int i = 0; i < kCount; ++i) op.ApplyWeighted(&expected[i], &src[i], &weights[i]);
      for (bool fast : {false, true}) {
        SetUseMMX(fast);
        SetUseSSE(fast);
        if (mode == 24) {
          // Dissolve depends on the destination address: compare within one buffer.
          std::vector<Pixel> work = dst;
          for (int i = 0; i < kCount; ++i) op.ApplyWeighted(&work[i], &src[i], &weights[i]);
          const std::vector<Pixel> perPixel = work;
          std::copy(dst.begin(), dst.end(), work.begin());
          op.ApplyRow(work.data(), src.data(), weights.data(), kCount);
          EXPECT_EQ(work, perPixel) << "weight row " << row << " fast=" << fast;
          continue;
        }
        // The whole row, and spans starting off every vector alignment with odd lengths.
        for (const auto& [first, length] : {std::pair{0, kCount}, {1, 7}, {3, 61}, {13, 301}}) {
          const auto span = [&](const std::vector<Pixel>& done) {
            std::vector<Pixel> pixels = dst;
            std::copy_n(done.begin() + first, length, pixels.begin() + first);
            return pixels;
          };
          std::vector<Pixel> got = dst;
          op.ApplyRow(got.data() + first, src.data() + first, weights.data() + first, length);
          EXPECT_EQ(got, span(expected)) << GetBlendModeName(mode) << " weight row " << row
                                         << " fast=" << fast << " from " << first;
          std::vector<Pixel> gotFull = dst;
          op.ApplyRowFull(gotFull.data() + first, src.data() + first, length);
          EXPECT_EQ(gotFull, span(expectedFull))
              << GetBlendModeName(mode) << " fast=" << fast << " from " << first;
        }
      }
    }
  }
  SetUseMMX(true);
  SetUseSSE(true);
}

// The cross-fade mixes A and B by their alpha shares; two transparent pixels draw nothing.
TEST(CrossFadeOperator, MixesByAlphaSharesAndSkipsTransparentPairs) {
  COpacitySource& full = GetOpacitySource(true, 255);
  const CCrossFadeOperator withAlpha(GetPixelOperator(1), full, 0.5, true, true);
  Pixel dst = Grey(0x77, 77);
  const Pixel clearA = Argb(0, 255, 0, 0);
  const Pixel clearB = Argb(0, 0, 255, 0);
  withAlpha.Apply(&dst, &clearA, &clearB);
  EXPECT_EQ(dst, Grey(0x77, 77));

  // Progress 0: A has weight 255 and B weight 1; opaque pixels without alpha flags.
  const CCrossFadeOperator start(GetPixelOperator(1), GetOpacitySource(false, 255), 0.0, false,
                                 false);
  const Pixel a = Argb(0, 200, 0, 0);
  const Pixel b = Argb(0, 0, 200, 0);
  dst = 0;
  start.Apply(&dst, &a, &b);
  // total = 255 x 255 + 255 x 1 = 65280; red = 200 x 65025 / 65280 = 199.2, green = 200 x 255 /
  // 65280 = 0.78, both truncated.
  EXPECT_EQ(dst, Argb(255, 199, 0, 0));
}

// A colour fade with amount 0 passes the channels but clears the alpha byte; amount 1 gives the
// colour (times 255 / 256).
TEST(ColorFadeOperator, MixesTowardTheColour) {
  const CColorFadeOperator none(GetPixelOperator(1), 0.0, 0xFF102030);
  Pixel dst = 0x12345678;
  const Pixel src = Argb(0xAB, 11, 22, 33);
  none.ApplyFull(&dst, &src);
  EXPECT_EQ(dst, Argb(0, 11, 22, 33));

  const CColorFadeOperator all(GetPixelOperator(1), 1.0, 0xFF804020);
  dst = 0;
  all.ApplyFull(&dst, &src);
  // (1 x 11 + 0x80 x 255) >> 8 = 127, (1 x 22 + 0x40 x 255) >> 8 = 63,
  // (1 x 33 + 0x20 x 255) >> 8 = 32.
  EXPECT_EQ(dst, Argb(0, 127, 63, 32));

  // Weight 0 does nothing; a partial weight goes to the inner weighted path.
  dst = Grey(0x44, 100);
  int zero = 0;
  none.Apply(&dst, &src, &zero);
  EXPECT_EQ(dst, Grey(0x44, 100));
  int half = 128;
  none.Apply(&dst, &src, &half);
  // (11 x 128 + 100 x 128) >> 8 = 55, (22 x 128 + 100 x 128) >> 8 = 61,
  // (33 x 128 + 100 x 128) >> 8 = 66.
  EXPECT_EQ(dst, Argb(0x44, 55, 61, 66));
}

}  // namespace
