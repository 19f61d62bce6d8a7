#include "sound/ogg_decoder.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

struct CSoundOggDecoder::State {
  OggVorbis_File file{};
  bool open = false;
  CFileReader reader;
};

namespace {

size_t ReadCallback(void* destination, size_t size, size_t count, void* source) {
  auto* reader = static_cast<CFileReader*>(source);
  const size_t wanted = size * count;
  return reader->ReadStream(static_cast<char*>(destination),
                            static_cast<unsigned>(std::min<size_t>(wanted, 0x7FFFFFFF)));
}

int SeekCallback(void* source, ogg_int64_t offset, int whence) {
  auto* reader = static_cast<CFileReader*>(source);
  // A place before the start, or past what the reader's int positions say, is refused as fseek
  // refuses it: moved elsewhere instead, vorbisfile's searches would not end.
  const int64_t from = whence == SEEK_CUR   ? int64_t{reader->TellStream()}
                       : whence == SEEK_END ? int64_t{reader->GetSize()}
                                            : 0;
  const int64_t target = from + offset;
  if (target < 0 || target > INT_MAX) return -1;
  return reader->SeekStream(static_cast<int>(target), SEEK_SET);
}

int CloseCallback(void* source) { return static_cast<CFileReader*>(source)->Close(); }

long TellCallback(void* source) { return static_cast<CFileReader*>(source)->TellStream(); }

// vorbisfile reports a gap in the stream once per gap; decoding goes on after it.
constexpr int kMaxHolesInARead = 64;

// An Ogg page: its capture pattern, version 0, and the granule position (little-endian, signed)
// at byte 6 of a 27-byte header; a page is at most the header, 255 lacing values and 255 x 255
// body bytes long.
constexpr char kCapture[4] = {'O', 'g', 'g', 'S'};
constexpr unsigned kPageHeaderBytes = 27;
constexpr unsigned kLargestPage = kPageHeaderBytes + 255 + 255 * 255;
// One Vorbis packet costs at least one byte of the file and decodes to at most half the largest
// block (8192) of samples per channel.
constexpr int64_t kMostSamplesPerByte = 4096;

// The granule position of the file's last page, or 0 when no page header is found in its last
// kLargestPage bytes. The reader is left anywhere.
int64_t LastGranule(CFileReader& reader) {
  const unsigned size = reader.GetSize();
  const unsigned tail = std::min(size, kLargestPage);
  std::vector<char> bytes(tail);
  reader.SeekStream(static_cast<int>(size - tail), 0);
  bytes.resize(reader.ReadStream(bytes.data(), tail));
  for (size_t at = bytes.size() < kPageHeaderBytes ? 0 : bytes.size() - kPageHeaderBytes + 1;
       at-- > 0;) {
    if (std::memcmp(&bytes[at], kCapture, sizeof kCapture) != 0 || bytes[at + 4] != 0) continue;
    uint64_t granule = 0;
    for (int i = 7; i >= 0; --i) granule = granule << 8 | static_cast<uint8_t>(bytes[at + 6 + i]);
    return static_cast<int64_t>(granule);
  }
  return 0;
}

}  // namespace

CSoundOggDecoder::CSoundOggDecoder() : m_state(std::make_unique<State>()) {}

CSoundOggDecoder::~CSoundOggDecoder() {
  if (m_state->open) ov_clear(&m_state->file);
}

int CSoundOggDecoder::Open(const CFilePath& path) {
  m_path = path;
  if (m_state->reader.OpenStream(path, "rb", true) != 0) return kOggCannotOpen;
  // vorbisfile searches the stream for its length before anything else, and a last page with a
  // negative position sends that search round for ever.
  if (LastGranule(m_state->reader) < 0) {
    m_state->reader.Close();
    return kOggRefused;
  }
  m_state->reader.SeekStream(0, 0);
  const ov_callbacks callbacks = {&ReadCallback, &SeekCallback, &CloseCallback, &TellCallback};
  if (ov_open_callbacks(&m_state->reader, &m_state->file, nullptr, 0, callbacks) != 0) {
    m_state->reader.Close();
    return kOggRefused;
  }
  m_state->open = true;
  const vorbis_info* info = ov_info(&m_state->file, -1);
  const ogg_int64_t samples = ov_pcm_total(&m_state->file, -1);
  // The length the last page declares is more than the file can decode to.
  if (info == nullptr || samples < 0 ||
      samples / kMostSamplesPerByte > int64_t{m_state->reader.GetSize()})
    return kOggRefused;
  platform::PcmFormat format;
  format.formatTag = 1;
  format.channels = static_cast<uint16_t>(info->channels);
  format.samplesPerSec = static_cast<uint32_t>(info->rate);
  format.bitsPerSample = 16;
  format.blockAlign = static_cast<uint16_t>(info->channels * 2);
  format.avgBytesPerSec = format.blockAlign * format.samplesPerSec;
  if (!platform::IsMixablePcm(format)) return kOggUnplayable;
  SetFormatBytes(FormatRecord(format));
  SetDataSize(static_cast<uint64_t>(samples) * format.blockAlign);
  Rewind();
  return 0;
}

bool CSoundOggDecoder::Rewind() {
  if (!m_state->open || ov_pcm_seek(&m_state->file, 0) != 0) return false;
  m_position = 0;
  return true;
}

unsigned CSoundOggDecoder::Read(void* destination, unsigned bytes) {
  if (!m_state->open) return 0;
  // A damaged stream can decode to more than its last page declares; the sound ends where its
  // declared length does, as every buffer sized from it expects.
  const uint64_t left = GetDataSize() > m_position ? GetDataSize() - m_position : 0;
  bytes = static_cast<unsigned>(std::min<uint64_t>(bytes, left));
  char* out = static_cast<char*>(destination);
  unsigned delivered = 0;
  int holes = 0;
  while (delivered < bytes) {
    int section = 0;
    const long result =
        ov_read(&m_state->file, out + delivered,
                static_cast<int>(std::min(bytes - delivered, 0x7FFFFFFFu)), 0, 2, 1, &section);
    if (result == OV_HOLE && ++holes <= kMaxHolesInARead) continue;
    if (result <= 0) {
      m_errorValue = static_cast<int>(result);
      break;
    }
    delivered += static_cast<unsigned>(result);
  }
  m_position += delivered;
  return delivered;
}

int CSoundOggDecoder::Seek(int64_t position) {
  if (!m_state->open) return OV_EINVAL;
  const int64_t sample = position / static_cast<int64_t>(GetBlockAlign());
  const int result = ov_pcm_seek(&m_state->file, sample);
  if (result != 0) return result;
  m_position = static_cast<uint64_t>(sample) * GetBlockAlign();
  return 0;
}
