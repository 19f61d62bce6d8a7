// The inline colour-space forms the blend-mode row loops use give exactly the values of the
// reference conversions, checked over every input those loops can pass.
#include <gtest/gtest.h>

#include <cstdint>

#include "raster/color_space.h"

namespace {

// Every quotient the forms take in float (numerators up to 255 * 255, divisors up to 255), and
// every product they divide by 255, give the integer quotient.
TEST(ColorSpaceLoopForms, QuotientsAreExactOverTheWholeRange) {
  int wrong = 0;
  for (int d = 1; d <= 255; ++d) {
    for (int n = 0; n <= 255 * 255; ++n) {
      if (color_space_detail::ExactQuotient(n, d) != n / d) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
  for (int x = 0; x <= 255 * 255; ++x) {
    ASSERT_EQ(color_space_detail::DivideBy255(x), x / 255) << x;
  }
}

// The trapezoid gives HslHueChannel (1, 255, p) at every position the join asks for.
TEST(ColorSpaceLoopForms, PureHueChannelMatchesTheHueRamp) {
  for (int p = -510; p <= 1530; ++p) {
    ASSERT_EQ(color_space_detail::PureHueChannel(p), HslHueChannel(1, 255, p)) << p;
  }
}

// Hue, chroma and luma of all 2^24 colours equal the reference split.
TEST(ColorSpaceLoopForms, SplitMatchesReferenceForEveryColour) {
  int wrong = 0;
  std::uint32_t firstWrong = 0;
  for (std::uint32_t rgb = 0; rgb < (1u << 24); ++rgb) {
    const int r = static_cast<int>(rgb >> 16);
    const int g = static_cast<int>((rgb >> 8) & 0xFF);
    const int b = static_cast<int>(rgb & 0xFF);
    int hue, chroma, luma;
    RgbToHueChromaLuma(r, g, b, hue, chroma, luma);
    if (HueOfRgbBytes(r, g, b) != hue || ChromaOfRgbBytes(r, g, b) != chroma ||
        LumaOfRgb(r, g, b) != luma) {
      if (wrong++ == 0) firstWrong = rgb;
    }
  }
  EXPECT_EQ(wrong, 0) << "first at 0x" << std::hex << firstWrong;
}

// The join of every hue (grey included), chroma and luma equals the reference join.
TEST(ColorSpaceLoopForms, JoinMatchesReferenceForEveryComponentTriple) {
  int wrong = 0;
  for (int hue = -1; hue <= 255; ++hue) {
    const int h = hue < 0 ? kGreyHue : hue;
    for (int chroma = 0; chroma <= 255; ++chroma) {
      for (int luma = 0; luma <= 255; ++luma) {
        int r, g, b;
        HueChromaLumaToRgb(h, chroma, luma, r, g, b);
        const std::uint32_t expected = (static_cast<std::uint32_t>(r) << 16) |
                                       (static_cast<std::uint32_t>(g) << 8) |
                                       static_cast<std::uint32_t>(b);
        const std::uint32_t got = JoinHueChromaLuma(h, chroma, luma);
        if (got != expected) {
          if (wrong == 0) {
            ADD_FAILURE() << "hue " << h << " chroma " << chroma << " luma " << luma << ": 0x"
                          << std::hex << got << " instead of 0x" << expected;
          }
          ++wrong;
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
