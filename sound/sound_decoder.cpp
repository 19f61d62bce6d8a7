/*
 * Keeps a decoder's wave format as raw little-endian bytes and derives the typed format, silence
 * value and play length from them. SetFormatBytes must come before SetDataSize, which takes the
 * byte rate from the stored record.
 */
#include "sound/sound_decoder.h"

#include <algorithm>
#include <climits>

namespace {

// The lowest byte comes first: 44 AC 00 00 in hex reads as 44100. Callers must ensure that offset
// plus size lies within the vector.
uint32_t Field(const std::vector<uint8_t>& bytes, size_t offset, int size) {
  uint32_t value = 0;
  for (int i = 0; i < size; ++i) value |= static_cast<uint32_t>(bytes[offset + i]) << (8 * i);
  return value;
}

}  // namespace

platform::PcmFormat CSoundDecoder::GetFormat() const {
  platform::PcmFormat format;
  if (m_format.size() < kWaveFormatSize) return format;
  format.formatTag = static_cast<uint16_t>(Field(m_format, 0, 2));
  format.channels = static_cast<uint16_t>(Field(m_format, 2, 2));
  format.samplesPerSec = Field(m_format, 4, 4);
  format.avgBytesPerSec = Field(m_format, 8, 4);
  format.blockAlign = static_cast<uint16_t>(Field(m_format, 12, 2));
  format.bitsPerSample = static_cast<uint16_t>(Field(m_format, 14, 2));
  return format;
}

uint16_t CSoundDecoder::GetFormatExtraSize() const {
  return m_format.size() < kWaveFormatSize ? 0 : static_cast<uint16_t>(Field(m_format, 16, 2));
}

// 8-bit PCM is unsigned with its midpoint at 128, while wider samples are signed and rest at 0.
uint8_t CSoundDecoder::GetSilenceValue() const { return GetFormat().bitsPerSample == 8 ? 128 : 0; }

void CSoundDecoder::SetFormatBytes(std::vector<uint8_t> format) {
  // A short record is padded with zeros so that the field readers find every field; extra bytes of
  // a longer one are kept.
  if (format.size() < kWaveFormatSize) format.resize(kWaveFormatSize, 0);
  m_format = std::move(format);
}

std::vector<uint8_t> CSoundDecoder::FormatRecord(const platform::PcmFormat& format) {
  std::vector<uint8_t> out;
  auto put = [&out](uint32_t value, int size) {
    for (int i = 0; i < size; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  put(format.formatTag, 2);
  put(format.channels, 2);
  put(format.samplesPerSec, 4);
  put(format.avgBytesPerSec, 4);
  put(format.blockAlign, 2);
  put(format.bitsPerSample, 2);
  // The closing zero is the extra size, which completes an 18-byte record.
  put(0, 2);
  return out;
}

// Whole seconds and the remainder are scaled separately, so dataSize itself is never multiplied by
// 1000. At 176400 bytes per second, 264600 bytes give 1000 + 500 = 1500 ms; a zero rate gives
// length 0.
void CSoundDecoder::SetDataSize(uint64_t dataSize) {
  const platform::PcmFormat format = GetFormat();
  m_blockAlign = format.blockAlign;
  m_bytesPerSecond = format.avgBytesPerSec;
  m_dataSize = dataSize;
  // In 64 bits, and held to an int: a stream declaring days of sound is long, never negative.
  const uint64_t milliseconds = m_bytesPerSecond == 0
                                    ? 0
                                    : dataSize / m_bytesPerSecond * 1000 +
                                          dataSize % m_bytesPerSecond * 1000 / m_bytesPerSecond;
  m_length = static_cast<int>(std::min<uint64_t>(milliseconds, INT_MAX));
}
