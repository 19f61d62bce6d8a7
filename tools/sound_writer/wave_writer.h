#pragma once
// Writes RIFF files: a list of chunks (tag and contents) after the form type ("WAVE"), each
// padded to an even size; and PCM WAVE files of 16-bit samples. The demo's data build makes its
// sounds with it, and the tests their fixtures.

#include <cstdint>
#include <string>
#include <vector>

namespace sound_writer {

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

}  // namespace sound_writer
