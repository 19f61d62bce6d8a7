#pragma once
// RIFF WAVE files, read as they are: the "fmt " chunk is the format record and the "data"
// chunk's bytes are the PCM data, streamed from the file or pack member.

#include <memory>

#include "foundation/file_reader.h"
#include "sound/sound_decoder.h"

// Codes of CSoundWaveDecoder::Open.
enum WaveDecoderCode {
  kWaveCannotOpen = 200,
  kWaveNoMagic = 201,  // the first 4 bytes cannot be read
  kWaveNotRiff = 202,
  kWaveNoRiffSize = 203,
  kWaveNoFormType = 204,
  kWaveNotWave = 205,
  kWaveNoFormatChunk = 206,  // the file ends before a "fmt " chunk
  kWaveNoChunkSize = 207,    // before "fmt "
  kWaveNoTagAfterFormat = 208,
  kWaveNoSizeAfterFormat = 209,
  kWaveFormatTooLarge = 210,  // a "fmt " chunk above 64 KiB
  kWaveUnplayable = 211,      // a format the mixer cannot play
};

class CSoundWaveDecoder final : public CSoundDecoder {
 public:
  CSoundWaveDecoder();
  ~CSoundWaveDecoder() override;

  int Open(const CFilePath& path) override;
  bool Rewind() override;
  unsigned Read(void* destination, unsigned bytes) override;
  int Seek(int64_t position) override;

 private:
  int ReadChunks();

  std::unique_ptr<CFileReader> m_reader;
  int64_t m_dataOffset = 0;
};
