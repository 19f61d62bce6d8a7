#pragma once
// A decoder turns one sound file into a stream of PCM bytes for a sound buffer: the format
// record that describes the bytes, their size and length, sequential reading, rewinding and
// seeking by byte position. The WAVE, Ogg Vorbis and AVI decoders read through CFileReader, so
// their files may lie in plain folders or in pack archives.

#include <cstdint>
#include <vector>

#include "foundation/file_path.h"
#include "platform/audio_mixer.h"

// Size of the format record (WAVEFORMATEX): the PCM fields and cbSize.
inline constexpr size_t kWaveFormatSize = 18;
// The largest format chunk a decoder reads.
inline constexpr uint32_t kMaxFormatChunk = 64 * 1024;

class CSoundDecoder {
 public:
  CSoundDecoder() = default;
  virtual ~CSoundDecoder() = default;
  CSoundDecoder(const CSoundDecoder&) = delete;
  CSoundDecoder& operator=(const CSoundDecoder&) = delete;

  // 0, or the decoder's own code of what failed.
  virtual int Open(const CFilePath& path) = 0;
  // Back to the first byte; false when the file cannot go back.
  virtual bool Rewind() = 0;
  // Up to `bytes` bytes of PCM data from the position; fewer at the end or on an error.
  virtual unsigned Read(void* destination, unsigned bytes) = 0;
  // To a byte position of the PCM data; 0, or the failure's code.
  virtual int Seek(int64_t position) = 0;

  // The last failure inside Read (the Ogg decoder's), 0 when none.
  int GetErrorValue() const { return m_errorValue; }
  const CFilePath& GetPath() const { return m_path; }
  // The format record, at least kWaveFormatSize bytes; empty before Open.
  const std::vector<uint8_t>& GetFormatBytes() const { return m_format; }
  platform::PcmFormat GetFormat() const;
  uint16_t GetFormatExtraSize() const;        // cbSize
  int GetLength() const { return m_length; }  // ms
  uint64_t GetBlockAlign() const { return m_blockAlign; }
  uint64_t GetBytesPerSecond() const { return m_bytesPerSecond; }
  uint64_t GetDataSize() const { return m_dataSize; }
  uint64_t GetPosition() const { return m_position; }
  // The byte of silence: 128 for 8-bit samples, else 0.
  uint8_t GetSilenceValue() const;

 protected:
  // Keeps a format record; a record shorter than kWaveFormatSize is padded with zeros (cbSize 0).
  void SetFormatBytes(std::vector<uint8_t> format);
  // A plain PCM record (cbSize 0) of the fields.
  static std::vector<uint8_t> FormatRecord(const platform::PcmFormat& format);
  // Sets the block alignment, rate, data size and length from the format and `dataSize`.
  void SetDataSize(uint64_t dataSize);

  int m_errorValue = 0;
  CFilePath m_path;
  uint64_t m_position = 0;

 private:
  std::vector<uint8_t> m_format;
  int m_length = 0;
  uint64_t m_blockAlign = 0;
  uint64_t m_bytesPerSecond = 0;
  uint64_t m_dataSize = 0;
};
