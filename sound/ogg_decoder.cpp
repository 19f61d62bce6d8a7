#include "sound/ogg_decoder.h"

#include <vorbis/vorbisfile.h>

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
  return static_cast<CFileReader*>(source)->SeekStream(static_cast<int>(offset), whence);
}

int CloseCallback(void* source) { return static_cast<CFileReader*>(source)->Close(); }

long TellCallback(void* source) { return static_cast<CFileReader*>(source)->TellStream(); }

// vorbisfile reports a gap in the stream once per gap; decoding goes on after it.
constexpr int kMaxHolesInARead = 64;

}  // namespace

CSoundOggDecoder::CSoundOggDecoder() : m_state(std::make_unique<State>()) {}

CSoundOggDecoder::~CSoundOggDecoder() {
  if (m_state->open) ov_clear(&m_state->file);
}

int CSoundOggDecoder::Open(const CFilePath& path) {
  m_path = path;
  if (m_state->reader.OpenStream(path, "rb", true) != 0) return kOggCannotOpen;
  const ov_callbacks callbacks = {&ReadCallback, &SeekCallback, &CloseCallback, &TellCallback};
  if (ov_open_callbacks(&m_state->reader, &m_state->file, nullptr, 0, callbacks) != 0) {
    m_state->reader.Close();
    return kOggRefused;
  }
  m_state->open = true;
  const vorbis_info* info = ov_info(&m_state->file, -1);
  const ogg_int64_t samples = ov_pcm_total(&m_state->file, -1);
  if (info == nullptr || samples < 0) return kOggRefused;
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
