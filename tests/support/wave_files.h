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
