#pragma once
// The music gallery's spectrum: 32 bars drawn from 4096 sample frames of what is playing. Each
// channel's samples, read as unsigned 16-bit numbers, go through an unscaled 4096-point discrete
// Fourier transform; the bins 204 to 1835 form sixteen bands of 102 bins each (band b holds the
// bins 204 + 102b to 305 + 102b). A band's level is
// the square of its largest real part (never below 0) times 1.2148717406449044e-6, held to
// 0.01 .. 1. The left channel's bands stand on bars 15 down to 0 (the lowest band in the middle),
// the right channel's on bars 16 up to 31.
//
// The transform is FFTW's double-precision complex one, planned once for 4096 points. Only the
// music room needs it, so its library is opened on the first transform, not when the program
// starts; without it the spectrum is off (every bar at its lowest level) and says why once on
// the standard error.

#include <array>
#include <complex>
#include <cstdint>
#include <span>
#include <string>

inline constexpr int kSpectrumPoints = 4096;
inline constexpr int kSpectrumBands = 16;
inline constexpr int kSpectrumBars = 2 * kSpectrumBands;

// The first and the last bin of band b.
constexpr int SpectrumBandFirstBin(int band) { return 204 + 102 * band; }
constexpr int SpectrumBandLastBin(int band) { return 305 + 102 * band; }

// The transform library opened from a file (dlopen) and its plan for 4096 points.
class CSpectrumTransform {
 public:
  // The library the program uses.
  static constexpr const char* kLibraryFile = "libfftw3.so.3";

  explicit CSpectrumTransform(const char* libraryFile);
  ~CSpectrumTransform();
  CSpectrumTransform(const CSpectrumTransform&) = delete;
  CSpectrumTransform& operator=(const CSpectrumTransform&) = delete;

  // The program's one transform, opened on the first call. Main thread only.
  static const CSpectrumTransform& Shared();

  bool IsAvailable() const { return m_plan != nullptr; }
  // Why the library or its plan is missing; empty when available.
  const std::string& GetFailure() const { return m_failure; }

  // The unscaled forward transform X[k] = sum x[n] e^(-2 pi i k n / 4096) of the 4096 values, in
  // place; false (values untouched) when the transform is not available.
  bool Run(std::span<std::complex<double>, kSpectrumPoints> values) const;

 private:
  struct CEntries;
  void* m_library = nullptr;
  const CEntries* m_entries = nullptr;
  void* m_plan = nullptr;
  std::string m_failure;
};

// The shared transform's Run.
bool ComputeSpectrumFFT(std::span<std::complex<double>, kSpectrumPoints> values);

// The level of each band from a channel's transform.
std::array<double, kSpectrumBands> SpectrumBandLevels(
    std::span<const std::complex<double>, kSpectrumPoints> transform);

// The 32 bar levels of 4096 sample frames of each channel (the levels the sound gives: unsigned
// 16-bit numbers); frames missing at the end of a short piece count as 0. Every bar is at the
// lowest level when the transform is not available.
std::array<double, kSpectrumBars> SpectrumBarLevels(std::span<const std::uint16_t> left,
                                                    std::span<const std::uint16_t> right,
                                                    const CSpectrumTransform& transform);
// The same through the shared transform.
std::array<double, kSpectrumBars> SpectrumBarLevels(std::span<const std::uint16_t> left,
                                                    std::span<const std::uint16_t> right);
