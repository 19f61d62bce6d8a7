// Internal to the blur files: one pass of a blur as its line walkers see it, the window's weights,
// the read rule of the extended positions, and the vector forms' walkers.
//
// A pass blurs `lines` lines side by side: line l's source pixel q is in[l * inLine + q * inAlong]
// (q = 0 .. length - 1) and its output j goes to out[l * outLine + j * outAlong] for the positions
// first .. first + count - 1. Each output is the window of 2r + 1 weights centred on its position.
#pragma once

#include <cstddef>
#include <cstdint>

enum class EBlurKind { Box, Tent, Quadratic };

struct CBlurPass {
  bool columns = false;  // the lines are columns (their pixels one row apart), not rows
  EBlurKind kind = EBlurKind::Box;
  int radius = 0;
  std::int64_t total = 1;  // the sum of the window's weights
  bool grow = false;
  bool hasAlpha = false;
  const std::uint32_t* in = nullptr;
  std::ptrdiff_t inLine = 0;
  std::ptrdiff_t inAlong = 0;
  int length = 0;
  std::uint32_t* out = nullptr;
  std::ptrdiff_t outLine = 0;
  std::ptrdiff_t outAlong = 0;
  int first = 0;
  int count = 0;
  int lines = 0;
};

// Weight i (0 .. 2r, for the offsets -r .. r) of a window: 1, r + 1 - |offset|, or its square.
[[gnu::always_inline]] inline std::int64_t BlurWeight(EBlurKind kind, int radius, int i) {
  const std::int64_t linear = radius + 1 - (i < radius ? radius - i : i - radius);
  return kind == EBlurKind::Quadratic ? linear * linear : kind == EBlurKind::Tent ? linear : 1;
}

// The read rule of the extended positions as two masks: the word read at an extended position is
// (pixel & keep) | set, from the pixel at the clamped position. Beyond the line's ends (outside),
// with grow, it loses its alpha; inside, with grow, a source without the has-alpha flag counts as
// opaque. The vector forms apply the masks to their lanes themselves, as their vectors may not
// cross into code compiled for other processors.
struct CBlurReadMasks {
  std::uint32_t keep;
  std::uint32_t set;
};
[[gnu::always_inline]] inline CBlurReadMasks BlurReadMasks(bool outside, bool grow, bool hasAlpha) {
  if (!grow) return {0xFFFFFFFFu, 0};
  if (outside) return {0x00FFFFFFu, 0};
  return {0xFFFFFFFFu, hasAlpha ? 0u : 0xFF000000u};
}
[[gnu::always_inline]] inline std::uint32_t AdjustBlurRead(std::uint32_t word, bool outside,
                                                           bool grow, bool hasAlpha) {
  const CBlurReadMasks masks = BlurReadMasks(outside, grow, hasAlpha);
  return (word & masks.keep) | masks.set;
}

// The multiplier that averages a box window's sum over `count` counted pixels (1 <= count <= 256)
// as (sum x multiplier) >> 24: floor (2^24 / count) + 1 gives sum / count exactly for every sum up
// to 255 x count (the excess sum x (multiplier x count - 2^24) / (count x 2^24) stays below
// 1 / count), and every such product stays below 2^32.
inline constexpr int kLargestBoxMultiplierCount = 256;
[[gnu::always_inline]] inline constexpr std::uint32_t BoxAverageMultiplier(int count) {
  return (std::uint32_t{1} << 24) / static_cast<std::uint32_t>(count) + 1;
}

// The vector forms walk 4 (128-bit) or 8 (256-bit) lines at once. They take windows whose counted
// weight reaches at most kLargestLaneTotal: their sums, at most 255 x that < 2^24, fit 32-bit
// lanes, and their averages are exact float quotients, or products by BoxAverageMultiplier where
// every divisor is at most kLargestBoxMultiplierCount. scratch holds BlurLinesScratch pixels.
inline constexpr std::int64_t kLargestLaneTotal = 65792;
[[gnu::always_inline]] inline std::size_t BlurLinesScratch(const CBlurPass& pass) {
  // Columns: three sets of five sums per group of 8. Rows: those of one group, 8 x 8 held
  // outputs, and 8 words per extended position.
  const std::size_t groups = (static_cast<std::size_t>(pass.lines) + 7) / 8;
  const std::size_t positions =
      static_cast<std::size_t>(pass.count) + 2 * static_cast<std::size_t>(pass.radius) + 2;
  return pass.columns ? groups * 3 * 5 * 8 : 3 * 5 * 8 + 8 * 8 + positions * 8;
}
namespace blur_sse2 {
void BlurLines(const CBlurPass& pass, std::uint32_t* scratch);
}
namespace blur_avx2 {
void BlurLines(const CBlurPass& pass, std::uint32_t* scratch);
}
