#include "sound/wave_decoder.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

bool ReadBytes(CFileReader& reader, void* out, unsigned bytes) {
  return reader.ReadStream(static_cast<char*>(out), bytes) == bytes;
}

bool ReadU32(CFileReader& reader, uint32_t& value) {
  uint8_t bytes[4];
  if (!ReadBytes(reader, bytes, 4)) return false;
  value = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  return true;
}

// Moves past a chunk's contents and its pad byte; a chunk reaching past the end leaves the
// reader at the end, where the next read fails.
void SkipChunk(CFileReader& reader, uint32_t size) {
  const int64_t target = static_cast<int64_t>(reader.TellStream()) + size + (size & 1);
  reader.SeekStream(static_cast<int>(std::min<int64_t>(target, INT_MAX)), 0);
}

int64_t StreamSize(CFileReader& reader) {
  const int here = reader.TellStream();
  reader.SeekStream(0, 2);
  const int size = reader.TellStream();
  reader.SeekStream(here, 0);
  return size;
}

}  // namespace

CSoundWaveDecoder::CSoundWaveDecoder() : m_reader(std::make_unique<CFileReader>()) {}

CSoundWaveDecoder::~CSoundWaveDecoder() { m_reader->Close(); }

int CSoundWaveDecoder::Open(const CFilePath& path) {
  m_path = path;
  if (m_reader->OpenStream(path, "rb", true) != 0) return kWaveCannotOpen;
  char tag[4];
  uint32_t size = 0;
  if (!ReadBytes(*m_reader, tag, 4)) return kWaveNoMagic;
  if (std::memcmp(tag, "RIFF", 4) != 0) return kWaveNotRiff;
  if (!ReadU32(*m_reader, size)) return kWaveNoRiffSize;
  if (!ReadBytes(*m_reader, tag, 4)) return kWaveNoFormType;
  if (std::memcmp(tag, "WAVE", 4) != 0) return kWaveNotWave;
  const int result = ReadChunks();
  if (result != 0) return result;
  if (!platform::IsMixablePcm(GetFormat())) return kWaveUnplayable;
  Rewind();
  return 0;
}

int CSoundWaveDecoder::ReadChunks() {
  char tag[4];
  uint32_t size = 0;
  // Chunks before the first "fmt " chunk are passed over; data met before a format has no
  // meaning, and a file that has it so counts as one without a format.
  for (;;) {
    if (!ReadBytes(*m_reader, tag, 4)) return kWaveNoFormatChunk;
    if (!ReadU32(*m_reader, size)) return kWaveNoChunkSize;
    if (std::memcmp(tag, "fmt ", 4) == 0) break;
    if (std::memcmp(tag, "data", 4) == 0) return kWaveNoFormatChunk;
    SkipChunk(*m_reader, size);
  }
  if (size > kMaxFormatChunk) return kWaveFormatTooLarge;
  std::vector<uint8_t> format(std::max<size_t>(size, kWaveFormatSize), 0);
  m_reader->ReadStream(reinterpret_cast<char*>(format.data()), size);
  if (size < kWaveFormatSize) std::fill(format.begin() + 16, format.end(), 0);
  SetFormatBytes(std::move(format));
  if (size & 1) m_reader->SeekStream(1, 1);
  for (;;) {
    if (!ReadBytes(*m_reader, tag, 4)) return kWaveNoTagAfterFormat;
    if (!ReadU32(*m_reader, size)) return kWaveNoSizeAfterFormat;
    if (std::memcmp(tag, "data", 4) == 0) break;
    SkipChunk(*m_reader, size);
  }
  m_dataOffset = m_reader->TellStream();
  // A "data" chunk that claims more than the file holds gives only the bytes present.
  const uint64_t present =
      static_cast<uint64_t>(std::max<int64_t>(0, StreamSize(*m_reader) - m_dataOffset));
  const uint64_t blockAlign = std::max<uint16_t>(1, GetFormat().blockAlign);
  const uint64_t data = std::min<uint64_t>(size, present);
  SetDataSize(data - data % blockAlign);
  return 0;
}

bool CSoundWaveDecoder::Rewind() {
  m_reader->SeekStream(static_cast<int>(m_dataOffset), 0);
  m_position = 0;
  return true;
}

unsigned CSoundWaveDecoder::Read(void* destination, unsigned bytes) {
  // Reads end at the end of the data, never in the chunk that follows it.
  const uint64_t left = GetDataSize() > m_position ? GetDataSize() - m_position : 0;
  const unsigned wanted = static_cast<unsigned>(std::min<uint64_t>(bytes, left));
  const unsigned delivered = m_reader->ReadStream(static_cast<char*>(destination), wanted);
  m_position += delivered;
  return delivered;
}

int CSoundWaveDecoder::Seek(int64_t position) {
  const int64_t clamped = std::clamp<int64_t>(position, 0, static_cast<int64_t>(GetDataSize()));
  m_reader->SeekStream(static_cast<int>(m_dataOffset + clamped), 0);
  m_position = static_cast<uint64_t>(clamped);
  return 0;
}
