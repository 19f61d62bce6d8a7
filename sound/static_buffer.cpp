/*
 * Plays a sound from one voice that holds all of its decoded data. Open checks the size, creates
 * the voice and has Fill copy the data in; playing does not read the decoder again. Play, Pause,
 * Resume and Stop move m_started and m_paused, and PrepareVoiceStart decides whether a started
 * sound really sets the voice running. A started sound can thus have a silent voice, and its
 * position and end then come from the play clock (m_startTime, m_end).
 */
#include "sound/static_buffer.h"

#include <algorithm>

#include "foundation/clock.h"
#include "platform/audio_mixer.h"
#include "sound/sound_decoder.h"
#include "sound/sound_errors.h"

namespace {

constexpr int kStaticBufferSourceId = 10150;

}  // namespace

bool CSoundStaticBuffer::Open(CSoundDecoder* decoder) {
  if (m_open) Close();
  if (m_use.Device().GetMixer() == nullptr || decoder == nullptr ||
      decoder->GetDataSize() > kMaxBytes)
    return false;
  m_decoder = decoder;
  // The kMaxBytes check above (67108864 bytes) keeps this narrowing from losing anything.
  const uint32_t bytes = static_cast<uint32_t>(decoder->GetDataSize());
  m_length = decoder->GetLength();
  CreateVoice(bytes, kStaticBufferSourceId, 567);
  Fill(bytes);
  ResetPlayState();
  m_open = true;
  return true;
}

void CSoundStaticBuffer::Fill(uint32_t bytes) {
  if (bytes == 0) return;
  if (bytes > m_voice->Size()) return;
  void* first = nullptr;
  void* second = nullptr;
  uint32_t firstBytes = 0;
  uint32_t secondBytes = 0;
  uint32_t result = m_voice->Lock(0, bytes, &first, &firstBytes, &second, &secondBytes);
  if (result == platform::kDsErrBufferLost) {
    m_voice->Restore();
    result = m_voice->Lock(0, bytes, &first, &firstBytes, &second, &secondBytes);
  }
  if (result != platform::kDsOk) return;
  const unsigned firstRead = m_decoder->Read(first, firstBytes);
  if (firstRead < firstBytes) {
    // Unlocking comes before the error, so that the voice is not left locked if raising it does
    // not return here.
    m_voice->Unlock(first, firstRead, nullptr, 0);
    RaiseSoundError(kStaticBufferSourceId, 610, firstRead);
  }
  unsigned secondRead = 0;
  if (second != nullptr) {
    secondRead = m_decoder->Read(second, secondBytes);
    if (secondRead < secondBytes) {
      m_voice->Unlock(first, firstRead, second, secondRead);
      RaiseSoundError(kStaticBufferSourceId, 620, secondRead);
    }
  }
  m_voice->Unlock(first, firstRead, second, secondRead);
}

bool CSoundStaticBuffer::Close() {
  ReleaseVoice();
  m_started = false;
  m_paused = false;
  m_open = false;
  return true;
}

void CSoundStaticBuffer::StartVoice() {
  if (!m_started) return;
  const uint32_t flags = m_loop ? platform::kVoicePlayLooping : 0;
  if (m_voice->Play(flags) == platform::kDsErrBufferLost) {
    m_voice->Restore();
    m_voice->Play(flags);
  }
}

void CSoundStaticBuffer::Play() {
  if (m_voice == nullptr || m_started) return;
  m_started = true;
  m_paused = false;
  m_startTime = GetTimeMs();
  m_end = m_length;
  m_heldPosition = 0;
  if (PrepareVoiceStart()) StartVoice();
}

void CSoundStaticBuffer::StartAtHeld() {
  const int64_t position = HeldPlayPosition();
  // A one-shot held at or past its end has nothing left to play, so it stops instead of starting
  // again.
  if (!m_loop && position >= m_length) {
    Stop();
    return;
  }
  m_voice->SetCurrentPosition(static_cast<uint32_t>(BytesAt(position)));
  StartVoice();
}

void CSoundStaticBuffer::HaltOutput() { m_voice->Stop(); }

void CSoundStaticBuffer::Stop() {
  if (!m_started || m_voice == nullptr) return;
  m_voice->Stop();
  // Play sets no position of its own, so the voice is rewound here for the next start.
  m_voice->SetCurrentPosition(0);
  m_started = false;
  m_paused = false;
}

void CSoundStaticBuffer::Pause() {
  if (!m_started || m_voice == nullptr || m_paused) return;
  // Read before the voice stops: with a stopped voice GetPosition can answer m_end, and once
  // m_paused is set it answers the old m_heldPosition.
  m_heldPosition = GetPosition();
  m_voice->Stop();
  m_paused = true;
}

void CSoundStaticBuffer::Resume() {
  if (!m_started || m_voice == nullptr || !m_paused) return;
  // Moves the start back by the time already played. Resumed at clock 10000 with 1500 held, the
  // sound counts as started at 8500, so the pause does not count as playing time.
  m_startTime = GetTimeMs() - static_cast<uint32_t>(m_heldPosition);
  m_paused = false;
  if (PrepareVoiceStart()) StartAtHeld();
}

int CSoundStaticBuffer::SetLoop(bool loop) {
  if (loop == m_loop) return 0;
  // Taken while m_loop is still true, because GetPosition caps a one-shot at the old m_end.
  if (m_started && !loop) m_end = EndOfCurrentPass();
  if (m_voice != nullptr && m_started && !m_paused && !(m_mute && IsClockMode()) && VoicePlays()) {
    m_voice->Play(loop ? platform::kVoicePlayLooping : 0);
  }
  if (!IsPlaying()) m_started = false;
  m_loop = loop;
  return 0;
}

bool CSoundStaticBuffer::VoicePlays() {
  uint32_t status = 0;
  return m_voice->GetStatus(&status) == platform::kDsOk &&
         (status & platform::kVoiceStatusPlaying) != 0;
}

bool CSoundStaticBuffer::IsPlaying() {
  if (m_voice == nullptr || !m_started || m_paused) return false;
  if (IsClockMode() || EndsByClock()) return m_loop || GetPosition() < m_end;
  return VoicePlays();
}

int CSoundStaticBuffer::GetPosition() {
  if (!m_started) return 0;
  if (m_paused) return m_heldPosition;
  // An audible sound whose voice no longer runs has played out, so its position is its end, unless
  // the clock decides the end.
  if (!m_mute && !EndsByClock() && (m_voice == nullptr || !VoicePlays())) return m_end;
  const int elapsed = ClockElapsed();
  // A loop's position keeps growing over its passes; GetCursorPosition folds it back into one
  // pass.
  return m_loop ? elapsed : std::min(elapsed, m_end);
}

int CSoundStaticBuffer::GetCursorPosition() {
  if (m_clockSync && !m_frequencyChanged) return m_length == 0 ? 0 : GetPosition() % m_length;
  uint32_t cursor = 0;
  if (m_voice == nullptr || m_voice->GetCurrentPosition(&cursor, nullptr) != platform::kDsOk)
    return 0;
  const platform::PcmFormat format = m_voice->Format();
  // Bytes to milliseconds: cursor 88200 with 4-byte frames at 44100 Hz gives 88200 * 1000 / 176400
  // = 500. The product is taken in 64 bits because it passes 32 bits for cursors above about 4.3
  // million.
  return ReadPlayedPosition(static_cast<int>(uint64_t{cursor} * 1000 /
                                             (uint64_t{format.blockAlign} * format.samplesPerSec)));
}
