/*
 * Turns the samples of two channels into bar levels between 0.01 and 1, with the FFTW library
 * opened at run time instead of being needed at program start. Each channel is copied into complex
 * values, transformed in place, reduced to one level per band and laid out as half of the bars.
 * One shared transform is built at first use and its plan serves every later reading. If the
 * library, an entry or the plan can't be had, the reason is kept for a single message and the bars
 * rest at the lowest level.
 */
#include "game/gallery/spectrum.h"

#include <dlfcn.h>
#include <fftw3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A band's largest real part is scaled by this before it is squared.
constexpr double kLevelScale = 1.2148717406449044e-6;
// The gallery draws a bar at progress 1 - level, so this floor gives 0.99, the same place as its
// empty bar.
constexpr double kLowestLevel = 0.01;
constexpr double kHighestLevel = 1.0;

}  // namespace

// The library's entries the transform calls, with the types its header gives them.
struct CSpectrumTransform::CEntries {
  decltype(&fftw_plan_dft_1d) planDft1d = nullptr;
  decltype(&fftw_execute_dft) executeDft = nullptr;
  decltype(&fftw_destroy_plan) destroyPlan = nullptr;
  decltype(&fftw_alloc_complex) allocComplex = nullptr;
  decltype(&fftw_free) free = nullptr;
};

namespace {

// Keeps only the first missing name in the failure text; later misses leave it as it is.
template <typename TEntry>
bool FindLibraryEntry(void* library, const char* name, TEntry& entry, std::string& failure) {
  entry = reinterpret_cast<TEntry>(dlsym(library, name));
  if (entry == nullptr && failure.empty()) failure = std::string("no entry ") + name;
  return entry != nullptr;
}

}  // namespace

// The plan is made once over a buffer of the library's alignment for unaligned arrays; every run
// hands it the caller's values (fftw_execute_dft), which need only the alignment of their type.
CSpectrumTransform::CSpectrumTransform(const char* libraryFile) {
  // The library stays loaded once opened: its planner keeps blocks that only its own data points
  // to, which an unloaded library would leave unreachable.
  m_library = dlopen(libraryFile, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (m_library == nullptr) {
    const char* reason = dlerror();
    m_failure = std::string("cannot open ") + libraryFile + ": " +
                (reason != nullptr ? reason : "unknown reason");
    return;
  }
  // Handed to the member before the lookups, so the destructor frees it even when the constructor
  // returns early.
  auto* entries = new CEntries;
  m_entries = entries;
  bool found = FindLibraryEntry(m_library, "fftw_plan_dft_1d", entries->planDft1d, m_failure);
  // The lookup stands before "&& found" so that it still runs after an earlier miss.
  found = FindLibraryEntry(m_library, "fftw_execute_dft", entries->executeDft, m_failure) && found;
  found =
      FindLibraryEntry(m_library, "fftw_destroy_plan", entries->destroyPlan, m_failure) && found;
  found =
      FindLibraryEntry(m_library, "fftw_alloc_complex", entries->allocComplex, m_failure) && found;
  found = FindLibraryEntry(m_library, "fftw_free", entries->free, m_failure) && found;
  if (!found) {
    m_failure = std::string(libraryFile) + ": " + m_failure;
    return;
  }
  fftw_complex* buffer = entries->allocComplex(kSpectrumPoints);
  if (buffer == nullptr) {
    m_failure = std::string(libraryFile) + ": no memory for the plan";
    return;
  }
  // Input and output are the same buffer, which makes this an in-place plan, so Run must pass one
  // array for both as well. FFTW_ESTIMATE plans without reading or writing the buffer; it needs no
  // values and can be freed at once.
  m_plan = entries->planDft1d(kSpectrumPoints, buffer, buffer, FFTW_FORWARD,
                              FFTW_ESTIMATE | FFTW_UNALIGNED);
  entries->free(buffer);
  if (m_plan == nullptr) m_failure = std::string(libraryFile) + ": no plan for the transform";
}

CSpectrumTransform::~CSpectrumTransform() {
  // The plan goes first, because destroying it calls through the entries and into the library.
  if (m_plan != nullptr) m_entries->destroyPlan(static_cast<fftw_plan>(m_plan));
  delete m_entries;
  if (m_library != nullptr) dlclose(m_library);
}

const CSpectrumTransform& CSpectrumTransform::Shared() {
  static const CSpectrumTransform transform(kLibraryFile);
  // A second static, so the message is printed at most once however often the bars are read.
  static const bool told = [] {
    if (!transform.IsAvailable())
      std::fprintf(stderr, "velmora: the music room's spectrum is off: %s\n",
                   transform.GetFailure().c_str());
    return true;
  }();
  (void)told;
  return transform;
}

// Overwrites the values with their transform; without a plan it returns false and leaves them
// untouched.
bool CSpectrumTransform::Run(std::span<std::complex<double>, kSpectrumPoints> values) const {
  if (m_plan == nullptr) return false;
  // The standard lays out std::complex<double> as two doubles, real part first, which is what
  // fftw_complex is.
  auto* data = reinterpret_cast<fftw_complex*>(values.data());
  m_entries->executeDft(static_cast<fftw_plan>(m_plan), data, data);
  return true;
}

bool ComputeSpectrumFFT(std::span<std::complex<double>, kSpectrumPoints> values) {
  return CSpectrumTransform::Shared().Run(values);
}

// Takes the largest real part in each band, not the magnitude; starting from 0, a band with only
// negative parts counts as 0. A largest part of 411566 scales to about 0.5 and gives level 0.25;
// from about 823132 upwards the level stays at 1.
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
                                                    std::span<const std::uint16_t> right,
                                                    const CSpectrumTransform& transform) {
  std::array<double, kSpectrumBars> bars{};
  if (!transform.IsAvailable()) {
    bars.fill(kLowestLevel);
    return bars;
  }
  std::vector<std::complex<double>> values(kSpectrumPoints);
  const std::span<const std::uint16_t> channels[] = {left, right};
  for (int channel = 0; channel < 2; ++channel) {
    const std::span<const std::uint16_t> samples = channels[channel];
    for (int n = 0; n < kSpectrumPoints; ++n) {
      const size_t at = static_cast<size_t>(n);
      // Both parts are written for every point, since the first channel's transform is still in
      // the buffer on the second pass. A short span is filled up with zeros, and samples past
      // kSpectrumPoints are ignored.
      values[at] = {at < samples.size() ? static_cast<double>(samples[at]) : 0.0, 0.0};
    }
    transform.Run(std::span<std::complex<double>, kSpectrumPoints>(values.data(), kSpectrumPoints));
    const auto levels = SpectrumBandLevels(
        std::span<const std::complex<double>, kSpectrumPoints>(values.data(), kSpectrumPoints));
    for (int band = 0; band < kSpectrumBands; ++band) {
      // The left channel runs backwards from bar kSpectrumBands - 1 down to 0 and the right one
      // forwards from kSpectrumBands, so the two bands 0 stand side by side in the middle.
      const int bar = channel == 0 ? kSpectrumBands - 1 - band : kSpectrumBands + band;
      bars[static_cast<size_t>(bar)] = levels[static_cast<size_t>(band)];
    }
  }
  return bars;
}

std::array<double, kSpectrumBars> SpectrumBarLevels(std::span<const std::uint16_t> left,
                                                    std::span<const std::uint16_t> right) {
  return SpectrumBarLevels(left, right, CSpectrumTransform::Shared());
}
