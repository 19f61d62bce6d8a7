#include "game/gallery/spectrum.h"

#include <fftw3.h>

#include <algorithm>
#include <vector>

namespace {

// A band's largest real part is scaled by this before it is squared.
constexpr double kLevelScale = 1.2148717406449044e-6;
constexpr double kLowestLevel = 0.01;
constexpr double kHighestLevel = 1.0;

// The plan of the in-place 4096-point transform, made once over a buffer of FFTW's alignment;
// every run hands it the caller's values (fftw_execute_dft), which need only the alignment of
// their type: the plan is made for unaligned arrays.
class CSpectrumPlan {
 public:
  CSpectrumPlan() {
    fftw_complex* buffer = fftw_alloc_complex(kSpectrumPoints);
    m_plan = fftw_plan_dft_1d(kSpectrumPoints, buffer, buffer, FFTW_FORWARD,
                              FFTW_ESTIMATE | FFTW_UNALIGNED);
    fftw_free(buffer);
  }
  ~CSpectrumPlan() { fftw_destroy_plan(m_plan); }
  CSpectrumPlan(const CSpectrumPlan&) = delete;
  CSpectrumPlan& operator=(const CSpectrumPlan&) = delete;

  void Run(std::complex<double>* values) const {
    auto* data = reinterpret_cast<fftw_complex*>(values);
    fftw_execute_dft(m_plan, data, data);
  }

 private:
  fftw_plan m_plan;
};

}  // namespace

void ComputeSpectrumFFT(std::span<std::complex<double>, kSpectrumPoints> values) {
  static const CSpectrumPlan plan;
  plan.Run(values.data());
}

std::array<double, kSpectrumBands> SpectrumBandLevels(
    std::span<const std::complex<double>, kSpectrumPoints> transform) {
  std::array<double, kSpectrumBands> levels{};
  for (int band = 0; band < kSpectrumBands; ++band) {
    double largest = 0.0;
    for (int bin = SpectrumBandFirstBin(band); bin <= SpectrumBandLastBin(band); ++bin)
      largest = std::max(largest, transform[static_cast<size_t>(bin)].real());
    const double scaled = largest * kLevelScale;
    levels[static_cast<size_t>(band)] = std::clamp(scaled * scaled, kLowestLevel, kHighestLevel);
  }
  return levels;
}

std::array<double, kSpectrumBars> SpectrumBarLevels(std::span<const std::uint16_t> left,
                                                    std::span<const std::uint16_t> right) {
  std::array<double, kSpectrumBars> bars{};
  std::vector<std::complex<double>> values(kSpectrumPoints);
  const std::span<const std::uint16_t> channels[] = {left, right};
  for (int channel = 0; channel < 2; ++channel) {
    const std::span<const std::uint16_t> samples = channels[channel];
    for (int n = 0; n < kSpectrumPoints; ++n) {
      const size_t at = static_cast<size_t>(n);
      values[at] = {at < samples.size() ? static_cast<double>(samples[at]) : 0.0, 0.0};
    }
    ComputeSpectrumFFT(
        std::span<std::complex<double>, kSpectrumPoints>(values.data(), kSpectrumPoints));
    const auto levels = SpectrumBandLevels(
        std::span<const std::complex<double>, kSpectrumPoints>(values.data(), kSpectrumPoints));
    for (int band = 0; band < kSpectrumBands; ++band) {
      const int bar = channel == 0 ? kSpectrumBands - 1 - band : kSpectrumBands + band;
      bars[static_cast<size_t>(bar)] = levels[static_cast<size_t>(band)];
    }
  }
  return bars;
}
