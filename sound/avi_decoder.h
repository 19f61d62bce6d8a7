#pragma once
// The audio stream of AVI files, read by our own RIFF reader: the first audio stream's header
// ("strh" of type 'auds') and format ("strf"), and its 'NNwb' chunks in the order of the "idx1"
// index, or found by a scan of the "movi" list when there is no index. JUNK chunks and the
// OpenDML parts are passed over. The file is streamed through CFileReader, so AVI sounds may lie
// in pack archives like every other sound. The data is read unchanged: only uncompressed audio
// plays right.

#include <memory>
#include <vector>

#include "foundation/file_reader.h"
#include "sound/sound_decoder.h"

enum AviDecoderCode {
  kAviCannotOpen = 600,  // not readable, or not a RIFF 'AVI ' file
  kAviNoAudio = 601,
  kAviNoFormat = 602,        // the audio stream has no "strf"
  kAviFormatTooLarge = 603,  // a "strf" above 64 KiB
  kAviFormatUnreadable = 604,
  kAviUnplayable = 605,    // a format the mixer cannot play
  kAviIndexPastEnd = 606,  // the "idx1" chunk declares more bytes than the file holds
};

class CSoundAviDecoder final : public CSoundDecoder {
 public:
  CSoundAviDecoder();
  ~CSoundAviDecoder() override;

  int Open(const CFilePath& path) override;
  bool Rewind() override;
  unsigned Read(void* destination, unsigned bytes) override;
  int Seek(int64_t position) override;

 private:
  struct Piece {
    int64_t offset;  // of the chunk's first data byte in the file
    uint32_t size;
  };
  struct Layout;
  int ReadHeaders(Layout& layout);
  void ReadStreamList(int64_t end, int streamIndex, Layout& layout);
  void IndexPieces(const Layout& layout, uint32_t tag);
  void ScanPieces(int64_t begin, int64_t end, uint32_t tag);
  // Moves to the byte `position` of the audio data.
  void Locate(uint64_t position);

  std::unique_ptr<CFileReader> m_reader;
  std::vector<Piece> m_pieces;
  size_t m_piece = 0;          // the piece holding the position
  uint32_t m_pieceOffset = 0;  // the position's byte within it
};
