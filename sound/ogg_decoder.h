#pragma once
// Ogg Vorbis files, decoded by libvorbisfile to signed 16-bit little-endian PCM; the file is
// streamed through CFileReader, so it may lie in a pack archive.

#include <memory>

#include "foundation/file_reader.h"
#include "sound/sound_decoder.h"

enum OggDecoderCode {
  kOggCannotOpen = 500,
  kOggRefused = 501,     // not an Ogg Vorbis stream vorbisfile can seek
  kOggUnplayable = 502,  // more channels or a rate the mixer cannot play
};

class CSoundOggDecoder final : public CSoundDecoder {
 public:
  CSoundOggDecoder();
  ~CSoundOggDecoder() override;

  int Open(const CFilePath& path) override;
  bool Rewind() override;
  unsigned Read(void* destination, unsigned bytes) override;
  int Seek(int64_t position) override;

 private:
  struct State;
  std::unique_ptr<State> m_state;
};
