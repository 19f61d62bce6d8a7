#pragma once
// The PCM signals the sound tests play and measure, and the WAVE writer of tools/ under the
// tests' names.

#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/sound_writer/wave_writer.h"

namespace test_support {

using sound_writer::ChunkBytes;
using sound_writer::ListChunk;
using sound_writer::PcmFormatBytes;
using sound_writer::PcmWave;
using sound_writer::PutLittleEndian;
using sound_writer::RiffFile;
using sound_writer::SampleBytes;
using sound_writer::WaveChunk;

// A sine of `hertz` at `rate`, `frames` frames, amplitude `peak`, the same on every channel.
inline std::vector<int16_t> Sine(double hertz, int rate, int frames, int channels = 1,
                                 double peak = 12000) {
  std::vector<int16_t> out;
  out.reserve(static_cast<size_t>(frames) * channels);
  for (int i = 0; i < frames; ++i) {
    const auto value =
        static_cast<int16_t>(std::lround(peak * std::sin(2 * M_PI * hertz * i / rate)));
    for (int c = 0; c < channels; ++c) out.push_back(value);
  }
  return out;
}

// Signal power at one frequency (Goertzel) over mono samples.
inline double Goertzel(const std::vector<double>& samples, double hertz, double rate) {
  const double coefficient = 2 * std::cos(2 * M_PI * hertz / rate);
  double previous = 0;
  double before = 0;
  for (double sample : samples) {
    const double current = sample + coefficient * previous - before;
    before = previous;
    previous = current;
  }
  return previous * previous + before * before - coefficient * previous * before;
}

// The strongest frequency between `low` and `high` Hz in the stereo capture's frames [first,
// first + count) at `rate` frames a second, both channels summed under a Hann window: a scan in
// steps of 1 Hz, then one of 0.01 Hz around its best step.
inline double StrongestFrequency(const std::vector<int16_t>& capture, size_t first, size_t count,
                                 double low, double high, double rate) {
  std::vector<double> mono(count);
  for (size_t i = 0; i < count; ++i) {
    const double hann = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / (count - 1));
    mono[i] = hann * (capture[2 * (first + i)] + capture[2 * (first + i) + 1]);
  }
  const auto scan = [&](double from, double to, double step) {
    double best = from;
    double bestPower = -1;
    for (double hertz = from; hertz <= to; hertz += step) {
      const double power = Goertzel(mono, hertz, rate);
      if (power > bestPower) {
        bestPower = power;
        best = hertz;
      }
    }
    return best;
  };
  const double coarse = scan(low, high, 1.0);
  return scan(coarse - 1.0, coarse + 1.0, 0.01);
}

// Reproducible noise over the full 16-bit range.
inline std::vector<int16_t> Noise(size_t samples, uint32_t seed) {
  std::vector<int16_t> out(samples);
  for (int16_t& sample : out) {
    seed = seed * 1664525u + 1013904223u;
    sample = static_cast<int16_t>(seed >> 16);
  }
  return out;
}

}  // namespace test_support
