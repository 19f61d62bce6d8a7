// The music gallery's spectrum, beside KISS FFT.
//
// Ours: the gallery's 4096-point transform (FFTW's double-precision complex transform, planned
// once, run in place on the caller's values) and the 32 bar levels of 4096 stereo frames (both
// channels' levels, read as unsigned 16-bit numbers, transformed; sixteen bands of the largest
// real part each, squared and held to 0.01 .. 1). The comparator: KISS FFT, the transform Debian
// ships in single precision only (libkissfft-float), configured once for 4096 points, doing the
// same work: the same values copied into its input, transformed, and for the bars the same band
// rule over its output. The input of both is a stereo sine sweep from 200 Hz to 12 kHz at
// 44.1 kHz as the sound gives its levels (2 x |s|). After Google Benchmark's own table the
// program prints nanoseconds for one transform and microseconds for the bars, and their ratio.

#include <benchmark/benchmark.h>
#include <kissfft/kiss_fft.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <span>
#include <vector>

#include "bench/bench_report.h"
#include "game/gallery/spectrum.h"

namespace {

constexpr int kRate = 44100;

// The levels of a sweep from 200 Hz to 12 kHz over the 4096 frames, the right channel a quarter
// of a cycle behind.
std::vector<std::uint16_t> SweepLevels(double phase) {
  std::vector<std::uint16_t> levels(kSpectrumPoints);
  double angle = phase;
  for (int n = 0; n < kSpectrumPoints; ++n) {
    const double hertz = 200.0 + (12000.0 - 200.0) * n / kSpectrumPoints;
    angle += 2.0 * std::numbers::pi * hertz / kRate;
    levels[static_cast<size_t>(n)] =
        static_cast<std::uint16_t>(2.0 * std::abs(12000 * std::sin(angle)));
  }
  return levels;
}

// KISS FFT's configuration for 4096 points, made once.
class CKissPlan {
 public:
  CKissPlan() : m_config(kiss_fft_alloc(kSpectrumPoints, 0, nullptr, nullptr)) {}
  ~CKissPlan() { kiss_fft_free(m_config); }
  CKissPlan(const CKissPlan&) = delete;
  CKissPlan& operator=(const CKissPlan&) = delete;
  void Run(const kiss_fft_cpx* in, kiss_fft_cpx* out) const { kiss_fft(m_config, in, out); }

 private:
  kiss_fft_cfg m_config;
};

void OursTransform(benchmark::State& state) {
  const std::vector<std::uint16_t> levels = SweepLevels(0.0);
  std::vector<std::complex<double>> values(kSpectrumPoints);
  for (auto _ : state) {
    for (int n = 0; n < kSpectrumPoints; ++n)
      values[static_cast<size_t>(n)] = {static_cast<double>(levels[static_cast<size_t>(n)]), 0.0};
    ComputeSpectrumFFT(
        std::span<std::complex<double>, kSpectrumPoints>(values.data(), kSpectrumPoints));
    benchmark::DoNotOptimize(values.data());
  }
}

void KissTransform(benchmark::State& state) {
  const std::vector<std::uint16_t> levels = SweepLevels(0.0);
  const CKissPlan plan;
  std::vector<kiss_fft_cpx> in(kSpectrumPoints);
  std::vector<kiss_fft_cpx> out(kSpectrumPoints);
  for (auto _ : state) {
    for (int n = 0; n < kSpectrumPoints; ++n)
      in[static_cast<size_t>(n)] = {static_cast<float>(levels[static_cast<size_t>(n)]), 0.0f};
    plan.Run(in.data(), out.data());
    benchmark::DoNotOptimize(out.data());
  }
}

void OursBars(benchmark::State& state) {
  const std::vector<std::uint16_t> left = SweepLevels(0.0);
  const std::vector<std::uint16_t> right = SweepLevels(std::numbers::pi / 2);
  for (auto _ : state) {
    const auto bars = SpectrumBarLevels(left, right);
    benchmark::DoNotOptimize(bars.data());
  }
}

// The same bars through KISS FFT: each channel copied in, transformed, the sixteen bands' largest
// real parts squared and held, the left channel's bands mirrored onto bars 15 .. 0.
void KissBars(benchmark::State& state) {
  const std::vector<std::uint16_t> channels[] = {SweepLevels(0.0),
                                                 SweepLevels(std::numbers::pi / 2)};
  const CKissPlan plan;
  std::vector<kiss_fft_cpx> in(kSpectrumPoints);
  std::vector<kiss_fft_cpx> out(kSpectrumPoints);
  for (auto _ : state) {
    std::array<double, kSpectrumBars> bars{};
    for (int channel = 0; channel < 2; ++channel) {
      const std::vector<std::uint16_t>& levels = channels[channel];
      for (int n = 0; n < kSpectrumPoints; ++n)
        in[static_cast<size_t>(n)] = {static_cast<float>(levels[static_cast<size_t>(n)]), 0.0f};
      plan.Run(in.data(), out.data());
      for (int band = 0; band < kSpectrumBands; ++band) {
        float largest = 0.0f;
        for (int bin = SpectrumBandFirstBin(band); bin <= SpectrumBandLastBin(band); ++bin)
          largest = std::max(largest, out[static_cast<size_t>(bin)].r);
        const double scaled = largest * 1.2148717406449044e-6;
        const int bar = channel == 0 ? kSpectrumBands - 1 - band : kSpectrumBands + band;
        bars[static_cast<size_t>(bar)] = std::clamp(scaled * scaled, 0.01, 1.0);
      }
    }
    benchmark::DoNotOptimize(bars.data());
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RegisterBenchmark("Ours/Transform4096", OursTransform);
  benchmark::RegisterBenchmark("Kiss/Transform4096", KissTransform);
  benchmark::RegisterBenchmark("Ours/Bars", OursBars)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Kiss/Bars", KissBars)->Unit(benchmark::kMicrosecond);
  CTimeKeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nThe music gallery's spectrum (FFTW double beside KISS FFT float):\n");
  PrintComparisonTable(reporter,
                       {{"one 4096-point transform", "Ours/Transform4096", "Kiss/Transform4096"}},
                       "kissfft", 1.0, "nanoseconds");
  PrintComparisonTable(reporter, {{"32 bars of 4096 stereo frames", "Ours/Bars", "Kiss/Bars"}},
                       "kissfft", 1e3, "microseconds");
  return 0;
}
