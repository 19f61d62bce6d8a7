#pragma once
// RIFF WAVE files made by tests: a list of chunks (tag and contents) after the "WAVE" form
// type, each padded to an even size. Also the PCM signals the sound tests play.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

struct WaveChunk {
  std::string tag;  // four characters
  std::vector<uint8_t> contents;
};

inline void PutLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The 16 bytes of a PCM "fmt " chunk.
inline std::vector<uint8_t> PcmFormatBytes(int channels, int rate, int bits) {
  std::vector<uint8_t> out;
  const int blockAlign = channels * bits / 8;
  PutLittleEndian(out, 1, 2);
  PutLittleEndian(out, channels, 2);
  PutLittleEndian(out, rate, 4);
  PutLittleEndian(out, rate * blockAlign, 4);
  PutLittleEndian(out, blockAlign, 2);
  PutLittleEndian(out, bits, 2);
  return out;
}

// A list type (or form type) followed by the chunks, each with its tag, size and pad byte.
inline std::vector<uint8_t> ChunkBytes(const std::string& type,
                                       const std::vector<WaveChunk>& chunks) {
  std::vector<uint8_t> body(type.begin(), type.end());
  for (const WaveChunk& chunk : chunks) {
    body.insert(body.end(), chunk.tag.begin(), chunk.tag.end());
    PutLittleEndian(body, static_cast<uint32_t>(chunk.contents.size()), 4);
    body.insert(body.end(), chunk.contents.begin(), chunk.contents.end());
    if (chunk.contents.size() % 2 != 0) body.push_back(0);
  }
  return body;
}

inline WaveChunk ListChunk(const std::string& type, const std::vector<WaveChunk>& chunks) {
  return {"LIST", ChunkBytes(type, chunks)};
}

inline std::vector<uint8_t> RiffFile(const std::string& form,
                                     const std::vector<WaveChunk>& chunks) {
  const std::vector<uint8_t> body = ChunkBytes(form, chunks);
  std::vector<uint8_t> file = {'R', 'I', 'F', 'F'};
  PutLittleEndian(file, static_cast<uint32_t>(body.size()), 4);
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

inline std::vector<uint8_t> SampleBytes(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> out;
  out.reserve(samples.size() * 2);
  for (int16_t sample : samples) PutLittleEndian(out, static_cast<uint16_t>(sample), 2);
  return out;
}

// A plain 16-bit PCM WAVE file of interleaved samples.
inline std::vector<uint8_t> PcmWave(int channels, int rate, const std::vector<int16_t>& samples) {
  return RiffFile("WAVE",
                  {{"fmt ", PcmFormatBytes(channels, rate, 16)}, {"data", SampleBytes(samples)}});
}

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
