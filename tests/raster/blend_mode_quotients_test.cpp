// The blend modes whose arithmetic divides, looks up a table or picks between two formulas give,
// in every kernel form, exactly the integer formulas that define them, for every destination and
// source channel value at full weight and at a spread of partial weights.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "kernel_test_support.h"
#include "raster/pixel_operator.h"

namespace {

using Pixel = std::uint32_t;
using kernel_tests::AvailableForms;
using kernel_tests::CFormScope;
using kernel_tests::FormName;

// The definitions, with C's truncating integer division.
int Mix256(int x, int d, int w) { return (x * w + d * (256 - w)) >> 8; }
// Each product is shifted down on its own, so both truncate and a mix of equal values can come out
// lower: 255 with 255 at w = 128 gives 126 + 127 = 253, where Mix256 gives 255.
int Mix255(int x, int d, int w) { return ((d * (255 - w)) >> 8) + ((x * w) >> 8); }
// Weight 0 gives 128. Weight 255 does not quite give s back (s = 0 becomes 1), so the table passes
// s itself at full weight.
int PullToGrey(int s, int w) { return 128 - (((128 - s) * w) >> 8); }

// Neither division meets a zero: at s = 255 the divisor is 0 and no d is below it, and at s = 0 no
// d exceeds 255.
int VividLight(int d, int s) {
  if (s >= 128) {
    const int divisor = 510 - 2 * s;
    return d < divisor ? d * 255 / divisor : 255;
  }
  return d > 255 - 2 * s ? (d + 2 * s - 255) * 255 / (2 * s) : 0;
}
int Dodge(int d, int s) { return s == 255 ? 255 : std::min(d * 255 / (255 - s), 255); }
// The quotient is zero or negative and truncates towards zero, which rounds the result up: d =
// 254, s = 2 gives -127 + 255 = 128.
int Burn(int d, int s) { return s == 0 ? 0 : std::max((d - 255) * 255 / s + 255, 0); }
int HardMix(int d, int s) { return d + s >= 255 ? 255 : 0; }
int SoftLight(int d, int s) {
  const int column = s >= 128 ? 32640 / s : 2 * (255 - s);
  // The exponent is column / 255: 2 at s = 0, 1 at s = 128, which leaves d as it is. The small
  // addend keeps a power landing just under a whole number from truncating to the one below.
  const double v = 255.0 * std::pow(d / 255.0, column / 255.0) + 1e-9;
  return std::min(static_cast<int>(v), 255);
}
int OverlayFull(int d, int s) {
  return d >= 128 ? 255 - (((255 - s) * (255 - d)) >> 7) : (s * d) >> 7;
}
int Overlay(int d, int s, int w) {
  if (d < 128) return (d * PullToGrey(s, w)) >> 7;
  const int u = ((s - 128) * w) >> 8;
  return 255 - (((128 - u) * (255 - d)) >> 7);
}

struct CDefinedMode {
  int mode;
  int (*channel)(int d, int s, int w);  // w = 255: the full-weight formula
};

// Modes 12 and 15 mix the finished result with d. Modes 13 and 16 instead weaken s towards the
// value that leaves d unchanged, 0 for Dodge and 255 for Burn.
constexpr CDefinedMode kModes[] = {
    {6, [](int d, int s, int w) { return w == 255 ? OverlayFull(d, s) : Overlay(d, s, w); }},
    {7, [](int d, int s, int w) { return SoftLight(d, w == 255 ? s : PullToGrey(s, w)); }},
    {9, [](int d, int s,
           int w) { return w == 255 ? VividLight(d, s) : Mix256(VividLight(d, s), d, w); }},
    {12, [](int d, int s, int w) { return w == 255 ? Dodge(d, s) : Mix255(Dodge(d, s), d, w); }},
    {13, [](int d, int s, int w) { return Dodge(d, w == 255 ? s : (s * w) >> 8); }},
    {15, [](int d, int s, int w) { return w == 255 ? Burn(d, s) : Mix255(Burn(d, s), d, w); }},
    {16, [](int d, int s, int w) { return Burn(d, w == 255 ? s : 255 - (((255 - s) * w) >> 8)); }},
    {20,
     [](int d, int s, int w) { return w == 255 ? HardMix(d, s) : Mix256(HardMix(d, s), d, w); }},
};

// Every (d, s) pair once: d on all three colour channels of the destination, s on the source's.
TEST(BlendModeQuotients, EveryChannelPairMatchesTheIntegerDefinition) {
  constexpr int kPairs = 256 * 256;
  std::vector<Pixel> dst(kPairs);
  std::vector<Pixel> src(kPairs);
  for (int i = 0; i < kPairs; ++i) {
    // The low byte of i is d and the high byte s. The two alphas differ, so a source alpha leaking
    // into the result would show.
    dst[i] = 0x5A000000u | static_cast<Pixel>(i & 0xFF) * 0x010101u;
    src[i] = 0xA5000000u | static_cast<Pixel>(i >> 8) * 0x010101u;
  }
  for (const CDefinedMode& m : kModes) {
    const CPixelOperator& op = GetPixelOperator(m.mode);
    for (int w : {255, 1, 2, 77, 128, 129, 200, 254}) {
      std::vector<Pixel> expected(kPairs);
      for (int i = 0; i < kPairs; ++i) {
        const auto c = static_cast<Pixel>(m.channel(i & 0xFF, i >> 8, w));
        expected[i] = 0x5A000000u | c * 0x010101u;
      }
      const std::vector<int> weights(kPairs, w);
      for (EKernelForm form : AvailableForms()) {
        CFormScope scope(form);
        std::vector<Pixel> got = dst;
        op.ApplyRow(got.data(), src.data(), weights.data(), kPairs);
        const auto wrong = std::mismatch(got.begin(), got.end(), expected.begin());
        // The message is evaluated only on failure, so the end iterator is not dereferenced.
        ASSERT_TRUE(wrong.first == got.end())
            << GetBlendModeName(m.mode) << " w=" << w << " " << FormName(form)
            << " d=" << ((wrong.first - got.begin()) & 0xFF)
            << " s=" << ((wrong.first - got.begin()) >> 8) << " got 0x" << std::hex << *wrong.first
            << " expected 0x" << *wrong.second;
      }
    }
  }
}

}  // namespace
