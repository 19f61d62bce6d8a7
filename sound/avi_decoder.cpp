/*
 * Presents the audio chunks scattered through an AVI file as one continuous run of PCM bytes. Open
 * walks the headers into a Layout, rewrites the format record, then fills m_pieces with the file
 * ranges that hold audio. Read copies from those ranges in order. The place is kept twice, as
 * m_position within the audio data and as m_piece with m_pieceOffset within the list; Rewind and
 * Seek set both, and Read advances both, so a change to one must be matched in the other.
 */
#include "sound/avi_decoder.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// The first letter goes into the low byte, so a tag equals what Le32 makes of the same four bytes
// in the file: "RIFF" is 0x46464952.
constexpr uint32_t FourCc(const char (&tag)[5]) {
  return static_cast<uint8_t>(tag[0]) | static_cast<uint8_t>(tag[1]) << 8 |
         static_cast<uint8_t>(tag[2]) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(tag[3])) << 24;
}

// "AVI ", "hdrl", "strl" and "movi" are compared with the type that follows a RIFF or LIST size,
// "auds" with the first field of "strh", the others with chunk ids.
constexpr uint32_t kRiff = FourCc("RIFF");
constexpr uint32_t kAvi = FourCc("AVI ");
constexpr uint32_t kList = FourCc("LIST");
constexpr uint32_t kHeaderList = FourCc("hdrl");
constexpr uint32_t kStreamList = FourCc("strl");
constexpr uint32_t kStreamHeader = FourCc("strh");
constexpr uint32_t kStreamFormat = FourCc("strf");
constexpr uint32_t kAudio = FourCc("auds");
constexpr uint32_t kMovie = FourCc("movi");
constexpr uint32_t kIndex = FourCc("idx1");

// A stream's index cannot exceed two digits.
constexpr int kMaxStreams = 100;
// Index entries: chunk id, flags, offset, size.
constexpr size_t kIndexEntry = 16;

// The top byte is widened to unsigned before its shift, since an int shifted by 24 could run into
// the sign bit.
uint32_t Le32(const uint8_t* bytes) {
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

bool ReadLittleU32(CFileReader& reader, uint32_t& value) {
  uint8_t bytes[4];
  if (reader.ReadStream(reinterpret_cast<char*>(bytes), 4) != 4) return false;
  value = Le32(bytes);
  return true;
}

// The id of a stream's audio chunks: its two-digit index and "wb".
uint32_t AudioChunkTag(int stream) {
  // Stream 12 gives "12wb". Two digits are all it can write, hence the kMaxStreams limit in
  // ReadHeaders.
  return static_cast<uint32_t>('0' + stream / 10) | static_cast<uint32_t>('0' + stream % 10) << 8 |
         (FourCc("00wb") & 0xFFFF0000u);
}

int64_t Tell(CFileReader& reader) { return reader.TellStream(); }

// The reader takes int positions, so the 64-bit sums built from file sizes are clamped here
// instead of wrapping to a negative place.
void SeekTo(CFileReader& reader, int64_t position) {
  reader.SeekStream(static_cast<int>(std::clamp<int64_t>(position, 0, INT_MAX)), 0);
}

// A chunk's end, pad byte included.
int64_t ChunkEnd(int64_t contents, uint32_t size) { return contents + size + (size & 1); }

}  // namespace

// What ReadHeaders learns and Open judges. A position or stream of -1 means not found. formatFound
// is also set for a "strf" that is too large or unreadable, so the flags tell these cases from a
// missing one.
struct CSoundAviDecoder::Layout {
  int audioStream = -1;
  std::vector<uint8_t> format;
  bool formatFound = false;
  bool formatTooLarge = false;
  bool formatUnreadable = false;
  int64_t movieBegin = -1;  // the position of the "movi" list type
  int64_t movieEnd = -1;
  int64_t indexBegin = -1;
  uint32_t indexSize = 0;
};

CSoundAviDecoder::CSoundAviDecoder() : m_reader(std::make_unique<CFileReader>()) {}

CSoundAviDecoder::~CSoundAviDecoder() { m_reader->Close(); }

int CSoundAviDecoder::Open(const CFilePath& path) {
  m_path = path;
  if (m_reader->OpenStream(path, "rb", true) != 0) return kAviCannotOpen;
  Layout layout;
  const int result = ReadHeaders(layout);
  if (result != 0) return result;
  if (layout.audioStream < 0) return kAviNoAudio;
  if (layout.formatTooLarge) return kAviFormatTooLarge;
  if (!layout.formatFound) return kAviNoFormat;
  if (layout.formatUnreadable) return kAviFormatUnreadable;
  // The index is read whole: its declared size must lie in the file before room is made for it.
  if (layout.indexBegin >= 0 &&
      layout.indexBegin + int64_t{layout.indexSize} > int64_t{m_reader->GetSize()})
    return kAviIndexPastEnd;

  // The stream's own format made plain PCM of 8 or 16 bits; a 16-byte "strf" is taken as 16
  // bytes with cbSize 0.
  std::vector<uint8_t> record(
      layout.format.begin(),
      layout.format.begin() + std::min(layout.format.size(), kWaveFormatSize));
  // Stored first so that GetFormat can hand the raw bytes back as a PcmFormat; the corrected
  // record replaces them below.
  SetFormatBytes(std::move(record));
  platform::PcmFormat format = GetFormat();
  format.formatTag = 1;
  format.bitsPerSample = format.bitsPerSample < 12 ? 8 : 16;
  // Both derived fields are recomputed, not taken from the file: 16-bit stereo at 44100 Hz gives a
  // blockAlign of 4 and 176400 bytes per second.
  format.blockAlign = static_cast<uint16_t>(format.channels * format.bitsPerSample / 8);
  format.avgBytesPerSec = format.blockAlign * format.samplesPerSec;
  if (!platform::IsMixablePcm(format)) return kAviUnplayable;
  SetFormatBytes(FormatRecord(format));

  const uint32_t tag = AudioChunkTag(layout.audioStream);
  if (layout.indexBegin >= 0 && layout.movieBegin >= 0) IndexPieces(layout, tag);
  // The scan also serves a file whose index yielded no piece, for instance because its offsets fit
  // neither base. The 4 steps over the "movi" type.
  if (m_pieces.empty() && layout.movieBegin >= 0) {
    ScanPieces(layout.movieBegin + 4, layout.movieEnd, tag);
  }
  uint64_t total = 0;
  for (const Piece& piece : m_pieces) total += piece.size;
  // Only whole sample frames count: 10 bytes with a blockAlign of 4 become 8. Read stops at this
  // size, so the odd tail is never delivered.
  SetDataSize(total - total % format.blockAlign);
  Rewind();
  return 0;
}

// Fails only when the RIFF/AVI start is wrong. A read that falls short later just ends the walk
// and returns 0, leaving Open to judge what the layout lacks.
int CSoundAviDecoder::ReadHeaders(Layout& layout) {
  uint32_t tag = 0;
  uint32_t size = 0;
  uint32_t form = 0;
  if (!ReadLittleU32(*m_reader, tag) || tag != kRiff || !ReadLittleU32(*m_reader, size) ||
      !ReadLittleU32(*m_reader, form) || form != kAvi)
    return kAviCannotOpen;
  // The RIFF size counts from byte 8 and includes the form type, so a size of 100 ends at byte
  // 108.
  const int64_t end = ChunkEnd(8, size);
  // The top level of the first RIFF form; the OpenDML extension forms after it hold only more
  // video and audio chunks of the same streams, which the index of the first form does not list.
  while (Tell(*m_reader) + 8 <= end) {
    const int64_t at = Tell(*m_reader);
    if (!ReadLittleU32(*m_reader, tag) || !ReadLittleU32(*m_reader, size)) break;
    const int64_t contents = at + 8;
    if (tag == kList) {
      uint32_t listType = 0;
      if (!ReadLittleU32(*m_reader, listType)) break;
      if (listType == kHeaderList) {
        int streamIndex = 0;
        const int64_t listEnd = std::min(end, ChunkEnd(contents, size));
        while (Tell(*m_reader) + 8 <= listEnd) {
          const int64_t inner = Tell(*m_reader);
          uint32_t innerTag = 0;
          uint32_t innerSize = 0;
          if (!ReadLittleU32(*m_reader, innerTag) || !ReadLittleU32(*m_reader, innerSize)) break;
          uint32_t innerType = 0;
          if (innerTag == kList && ReadLittleU32(*m_reader, innerType) &&
              innerType == kStreamList) {
            if (layout.audioStream < 0 && streamIndex < kMaxStreams)
              ReadStreamList(std::min(listEnd, ChunkEnd(inner + 8, innerSize)), streamIndex,
                             layout);
            // Every stream list is counted, video too, because chunk ids number all streams
            // together: audio listed after one video stream is "01wb". Only the first audio stream
            // is read.
            ++streamIndex;
          }
          SeekTo(*m_reader, ChunkEnd(inner + 8, innerSize));
        }
      } else if (listType == kMovie && layout.movieBegin < 0) {
        layout.movieBegin = contents;
        layout.movieEnd = std::min(end, ChunkEnd(contents, size));
      }
    } else if (tag == kIndex && layout.indexBegin < 0) {
      layout.indexBegin = contents;
      layout.indexSize = size;
    }
    // The seek is measured from the chunk's own start, so it reaches the next chunk however much
    // the branches above consumed.
    SeekTo(*m_reader, ChunkEnd(contents, size));
  }
  return 0;
}

// Relies on "strh" preceding "strf": a format chunk counts only once the header has said the
// stream is audio. It may return in mid-chunk, as the caller seeks past the list itself.
void CSoundAviDecoder::ReadStreamList(int64_t end, int streamIndex, Layout& layout) {
  bool audio = false;
  while (Tell(*m_reader) + 8 <= end) {
    const int64_t at = Tell(*m_reader);
    uint32_t tag = 0;
    uint32_t size = 0;
    if (!ReadLittleU32(*m_reader, tag) || !ReadLittleU32(*m_reader, size)) return;
    if (tag == kStreamHeader) {
      uint32_t type = 0;
      // A header below 4 bytes has no type field, and reading one would take bytes of the next
      // chunk.
      audio = size >= 4 && ReadLittleU32(*m_reader, type) && type == kAudio;
      if (audio) layout.audioStream = streamIndex;
    } else if (tag == kStreamFormat && audio) {
      layout.formatFound = true;
      if (size > kMaxFormatChunk) {
        layout.formatTooLarge = true;
        return;
      }
      layout.format.assign(size, 0);
      layout.formatUnreadable =
          size < 16 ||
          m_reader->ReadStream(reinterpret_cast<char*>(layout.format.data()), size) != size;
      return;
    }
    SeekTo(*m_reader, ChunkEnd(at + 8, size));
  }
}

void CSoundAviDecoder::IndexPieces(const Layout& layout, uint32_t tag) {
  SeekTo(*m_reader, layout.indexBegin);
  // A trailing partial entry is dropped: a declared 40 bytes become 32. The resize below does the
  // same for a read that falls short.
  std::vector<uint8_t> index(layout.indexSize - layout.indexSize % kIndexEntry);
  index.resize(m_reader->ReadStream(reinterpret_cast<char*>(index.data()),
                                    static_cast<unsigned>(index.size())) /
               kIndexEntry * kIndexEntry);
  // Offsets count from the "movi" list type, or in some writers from the file's start: the
  // first audio entry tells which, by the chunk id found where it points.
  int64_t base = -1;
  for (size_t at = 0; at < index.size(); at += kIndexEntry) {
    const uint32_t id = Le32(&index[at]);
    if (id != tag) continue;
    const int64_t offset = Le32(&index[at + 8]);
    if (base < 0) {
      // With "movi" at 2000 and an offset of 4, the id is looked for at 2004 first, then at 4. If
      // neither matches, no piece has been added yet, so Open falls back to the scan.
      for (int64_t candidate : {layout.movieBegin, int64_t{0}}) {
        uint32_t found = 0;
        SeekTo(*m_reader, candidate + offset);
        if (ReadLittleU32(*m_reader, found) && found == id) {
          base = candidate;
          break;
        }
      }
      if (base < 0) return;
    }
    const int64_t contents = base + offset + 8;
    if (contents > layout.movieEnd) continue;
    // Sizes are clipped to the movie list: with its end at 5000 and contents at 4900, a declared
    // 300 becomes 100.
    const uint32_t size =
        static_cast<uint32_t>(std::min<int64_t>(Le32(&index[at + 12]), layout.movieEnd - contents));
    if (size != 0) m_pieces.push_back({contents, size});
  }
}

// Entering a list means skipping only its 12 header bytes, so nested chunks turn up in this same
// loop without recursion.
void CSoundAviDecoder::ScanPieces(int64_t begin, int64_t end, uint32_t tag) {
  SeekTo(*m_reader, begin);
  while (Tell(*m_reader) + 8 <= end) {
    const int64_t at = Tell(*m_reader);
    uint32_t id = 0;
    uint32_t size = 0;
    if (!ReadLittleU32(*m_reader, id) || !ReadLittleU32(*m_reader, size)) return;
    const int64_t contents = at + 8;
    if (id == kList) {
      // "rec " groups: their chunks are read in place.
      SeekTo(*m_reader, contents + 4);
      continue;
    }
    if (id == tag && size != 0)
      m_pieces.push_back(
          {contents, static_cast<uint32_t>(std::min<int64_t>(size, end - contents))});
    SeekTo(*m_reader, ChunkEnd(contents, size));
  }
}

// With pieces of 100 and 50 bytes, position 120 is byte 20 of the second and 100 is its byte 0.
// The end of all pieces gives m_piece equal to the piece count, where Read delivers nothing.
void CSoundAviDecoder::Locate(uint64_t position) {
  m_piece = 0;
  m_pieceOffset = 0;
  while (m_piece < m_pieces.size() && position >= m_pieces[m_piece].size) {
    position -= m_pieces[m_piece].size;
    ++m_piece;
  }
  m_pieceOffset = static_cast<uint32_t>(position);
}

bool CSoundAviDecoder::Rewind() {
  Locate(0);
  m_position = 0;
  return true;
}

unsigned CSoundAviDecoder::Read(void* destination, unsigned bytes) {
  char* out = static_cast<char*>(destination);
  const uint64_t left = GetDataSize() > m_position ? GetDataSize() - m_position : 0;
  unsigned wanted = static_cast<unsigned>(std::min<uint64_t>(bytes, left));
  unsigned delivered = 0;
  while (wanted > 0 && m_piece < m_pieces.size()) {
    const Piece& piece = m_pieces[m_piece];
    const unsigned part = std::min(wanted, piece.size - m_pieceOffset);
    // Sought anew for every part, since pieces need not adjoin and the reader's own position is
    // not relied on between calls.
    SeekTo(*m_reader, piece.offset + m_pieceOffset);
    const unsigned got = m_reader->ReadStream(out + delivered, part);
    delivered += got;
    wanted -= got;
    m_pieceOffset += got;
    if (m_pieceOffset >= piece.size) {
      ++m_piece;
      m_pieceOffset = 0;
    }
    // A short read ends the call; the place has moved only by the bytes really delivered.
    if (got < part) break;
  }
  m_position += delivered;
  return delivered;
}

// Positions outside the data are clamped to its start or end, so this never fails. Only the
// bookkeeping moves; the file is sought by the next Read.
int CSoundAviDecoder::Seek(int64_t position) {
  const int64_t clamped = std::clamp<int64_t>(position, 0, static_cast<int64_t>(GetDataSize()));
  Locate(static_cast<uint64_t>(clamped));
  m_position = static_cast<uint64_t>(clamped);
  return 0;
}
