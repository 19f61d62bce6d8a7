// The music gallery's spectrum: the transform against the direct sum, the bands and their levels
// on a tone whose transform is known exactly, and the bars of a 5 kHz sine's levels.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "game/gallery/spectrum.h"

namespace {

using CValues = std::vector<std::complex<double>>;

// The bin of the direct O(N^2) sum X[k] = sum x[n] e^(-2 pi i k n / N).
std::complex<double> DirectBin(const CValues& x, int k) {
  std::complex<double> sum = 0;
  for (int n = 0; n < kSpectrumPoints; ++n) {
    // k n taken modulo N keeps the angle small and exact.
    const double angle = -2.0 * std::numbers::pi * ((k * n) % kSpectrumPoints) / kSpectrumPoints;
    sum += x[static_cast<size_t>(n)] * std::polar(1.0, angle);
  }
  return sum;
}

CValues FromSamples(const std::vector<std::uint16_t>& samples) {
  CValues values(kSpectrumPoints);
  for (int n = 0; n < kSpectrumPoints; ++n)
    values[static_cast<size_t>(n)] = samples[static_cast<size_t>(n)];
  return values;
}

// The band levels the direct sum gives, by the same rule.
std::array<double, kSpectrumBands> DirectBandLevels(const std::vector<std::uint16_t>& samples) {
  const CValues x = FromSamples(samples);
  CValues transform(kSpectrumPoints);
  for (int k = SpectrumBandFirstBin(0); k <= SpectrumBandLastBin(kSpectrumBands - 1); ++k)
    transform[static_cast<size_t>(k)] = DirectBin(x, k);
  return SpectrumBandLevels(
      std::span<const std::complex<double>, kSpectrumPoints>(transform.data(), kSpectrumPoints));
}

}  // namespace

// The transform is the unscaled forward sum: random complex values against the direct sum at
// bins spread over the range, to 1e-9 of the largest magnitude.
TEST(SpectrumTest, TransformIsTheUnscaledForwardSum) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> value(-30000.0, 30000.0);
  CValues x(kSpectrumPoints);
  for (auto& v : x) v = {value(random), value(random)};
  CValues transformed = x;
  ComputeSpectrumFFT(
      std::span<std::complex<double>, kSpectrumPoints>(transformed.data(), kSpectrumPoints));
  for (int k : {0, 1, 204, 929, 1835, 2048, 4095}) {
    const std::complex<double> direct = DirectBin(x, k);
    EXPECT_NEAR(transformed[static_cast<size_t>(k)].real(), direct.real(), 1e-9 * 30000 * 4096)
        << k;
    EXPECT_NEAR(transformed[static_cast<size_t>(k)].imag(), direct.imag(), 1e-9 * 30000 * 4096)
        << k;
  }
}

// A tone at a quarter of the rate (bin 1024, band 8) on the middle level 32768 has exact integer
// samples; its real part at bin 1024 is 200 x 4096 / 2 = 409600 and 0 in every other band. The
// band's level (409600 x 1.2148717406449044e-6)^2 lands on bar 15 - 8 for the left channel and
// 16 + 8 for the right; every other bar stays at the lowest level, 0.01. A silent channel (all
// levels 0, here also short: the missing frames count as 0) gives 0.01 everywhere.
TEST(SpectrumTest, QuarterRateToneLightsItsBand) {
  std::vector<std::uint16_t> tone(kSpectrumPoints);
  constexpr int kCycle[] = {200, 0, -200, 0};
  for (int n = 0; n < kSpectrumPoints; ++n)
    tone[static_cast<size_t>(n)] = static_cast<std::uint16_t>(32768 + kCycle[n % 4]);
  const std::vector<std::uint16_t> silence(kSpectrumPoints, 0);
  const double expected = std::pow(409600 * 1.2148717406449044e-6, 2);
  EXPECT_GE(SpectrumBandFirstBin(8), 1020);

  const auto bars = SpectrumBarLevels(tone, silence);
  for (int bar = 0; bar < kSpectrumBars; ++bar)
    EXPECT_NEAR(bars[static_cast<size_t>(bar)], bar == 7 ? expected : 0.01, 1e-9) << bar;
  const auto mirrored = SpectrumBarLevels(std::vector<std::uint16_t>(100, 0), tone);
  for (int bar = 0; bar < kSpectrumBars; ++bar)
    EXPECT_NEAR(mirrored[static_cast<size_t>(bar)], bar == 24 ? expected : 0.01, 1e-9) << bar;
}

// A 5 kHz stereo sine of amplitude 2000 at 44.1 kHz, as the sound gives its levels (2 x |s| as an
// unsigned 16-bit number: the level peaks at 10 kHz, bin 929, band 7): bars 8 and 23 are the
// highest of the 32 (0.6442, below the upper hold), the outermost bars stay below 0.05, and every
// level equals the direct sum's to 1e-9 relative.
TEST(SpectrumTest, FiveKilohertzSineLightsTheBarsOfBandSeven) {
  std::vector<std::uint16_t> levels(kSpectrumPoints);
  for (int n = 0; n < kSpectrumPoints; ++n) {
    const double s = 2000.0 * std::sin(2.0 * std::numbers::pi * 5000.0 * n / 44100.0);
    levels[static_cast<size_t>(n)] = static_cast<std::uint16_t>(2.0 * std::abs(s));
  }
  const auto bars = SpectrumBarLevels(levels, levels);
  const auto highest = std::max_element(bars.begin(), bars.end());
  for (int bar = 0; bar < kSpectrumBars; ++bar) {
    if (bar == 8 || bar == 23) {
      EXPECT_EQ(bars[static_cast<size_t>(bar)], *highest) << bar;
    } else {
      EXPECT_LT(bars[static_cast<size_t>(bar)], *highest) << bar;
    }
  }
  EXPECT_NEAR(bars[8], 0.6442, 1e-4);
  for (int bar : {0, 1, 2, 3, 4, 27, 28, 29, 30, 31})
    EXPECT_LT(bars[static_cast<size_t>(bar)], 0.05) << bar;

  const auto direct = DirectBandLevels(levels);
  for (int band = 0; band < kSpectrumBands; ++band) {
    const double want = direct[static_cast<size_t>(band)];
    EXPECT_NEAR(bars[static_cast<size_t>(15 - band)], want, 1e-9 * want) << band;
    EXPECT_NEAR(bars[static_cast<size_t>(16 + band)], want, 1e-9 * want) << band;
  }
}

// Broadband sound lights every bar: white noise (levels 2 x |s| of samples even in -8000 .. 8000,
// from the C runtime's classic generator) and a sweep whose frequency climbs linearly from bin 150
// to bin 1900 over the 4096 frames (amplitude 4000 about the middle level) each raise all 32
// bars well above the floor of 0.01; a piece without such breadth is what leaves bars flat.
TEST(SpectrumTest, NoiseAndSweepRaiseEveryBar) {
  std::vector<std::uint16_t> noise(kSpectrumPoints);
  std::uint32_t state = 1;
  for (std::uint16_t& level : noise) {
    state = state * 214013u + 2531011u;
    const int s = static_cast<int>((state >> 16) & 0x7FFF) * 16000 / 0x7FFF - 8000;
    level = static_cast<std::uint16_t>(2 * std::abs(s));
  }
  std::vector<std::uint16_t> sweep(kSpectrumPoints);
  constexpr double kFirstBin = 150;
  constexpr double kLastBin = 1900;
  for (int n = 0; n < kSpectrumPoints; ++n) {
    // The phase of a frequency rising linearly from the first bin to the last, in cycles.
    const double t = static_cast<double>(n) / kSpectrumPoints;
    const double cycles = kFirstBin * t + (kLastBin - kFirstBin) * t * t / 2;
    sweep[static_cast<size_t>(n)] =
        static_cast<std::uint16_t>(32768 + 4000 * std::sin(2 * std::numbers::pi * cycles));
  }
  const struct {
    const char* name;
    const std::vector<std::uint16_t>& levels;
  } kCases[] = {{"noise", noise}, {"sweep", sweep}};
  for (const auto& c : kCases) {
    const auto bars = SpectrumBarLevels(c.levels, c.levels);
    for (int bar = 0; bar < kSpectrumBars; ++bar)
      EXPECT_GT(bars[static_cast<size_t>(bar)], 0.05) << c.name << " bar " << bar;
  }
}

// The transform library is opened by file name; a missing one, or one without the transform's
// entries (the C library here), leaves the transform off with the reason, runs nothing, and
// flattens every bar to the lowest level whatever the sound.
TEST(SpectrumTest, MissingTransformLibraryLeavesTheBarsAtTheLowestLevel) {
  // A loud tone at a quarter of the rate: band 8 at the highest level with the transform.
  std::vector<std::uint16_t> loud(kSpectrumPoints);
  constexpr int kCycle[] = {20000, 0, -20000, 0};
  for (int n = 0; n < kSpectrumPoints; ++n)
    loud[static_cast<size_t>(n)] = static_cast<std::uint16_t>(32768 + kCycle[n % 4]);
  EXPECT_EQ(SpectrumBarLevels(loud, loud)[7], 1.0);
  const struct {
    const char* file;
    const char* reason;
  } kCases[] = {{"libvelmora-no-such-transform.so", "cannot open libvelmora-no-such-transform.so"},
                {"libc.so.6", "libc.so.6: no entry fftw_plan_dft_1d"}};
  for (const auto& c : kCases) {
    const CSpectrumTransform transform(c.file);
    EXPECT_FALSE(transform.IsAvailable()) << c.file;
    EXPECT_NE(transform.GetFailure().find(c.reason), std::string::npos) << transform.GetFailure();
    CValues values(kSpectrumPoints, {1.0, 0.0});
    EXPECT_FALSE(transform.Run(
        std::span<std::complex<double>, kSpectrumPoints>(values.data(), kSpectrumPoints)));
    EXPECT_EQ(values[1], std::complex<double>(1.0, 0.0)) << c.file;
    const auto bars = SpectrumBarLevels(loud, loud, transform);
    for (int bar = 0; bar < kSpectrumBars; ++bar)
      EXPECT_EQ(bars[static_cast<size_t>(bar)], 0.01) << c.file << " bar " << bar;
  }
  // The program's own library is there and names no failure.
  EXPECT_TRUE(CSpectrumTransform::Shared().IsAvailable());
  EXPECT_EQ(CSpectrumTransform::Shared().GetFailure(), "");
}
