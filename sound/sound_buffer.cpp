/*
 * Holds what voice-based buffers have in common: creating and releasing the mixer voice, the
 * volume, pan and mute rules, and the move between a sounding voice and the clock mode, where time
 * alone carries the position. The setters enter through Enter, change the state and, where the
 * clock mode may have flipped, stop the voice or restart it at m_heldPosition. That field has to
 * be set before StartAtHeld, which starts from it. Level reads copy frames at the play cursor out
 * of the locked voice memory. The hook for played positions is one reader shared by the whole
 * program.
 */
#include "sound/sound_buffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "foundation/clock.h"
#include "foundation/error_dialogs.h"
#include "platform/audio_mixer.h"
#include "sound/sound_decoder.h"
#include "sound/sound_errors.h"

namespace {

// A function-local static is built on first use, so the reader exists even for a caller that runs
// during static initialization.
PlayedPositionReader& PlayedPositions() {
  static PlayedPositionReader reader;
  return reader;
}

}  // namespace

// The previous reader is handed back so that the caller can put it in place again later.
PlayedPositionReader SetPlayedPositionReader(PlayedPositionReader reader) {
  return std::exchange(PlayedPositions(), std::move(reader));
}

int ReadPlayedPosition(int played) {
  const PlayedPositionReader& reader = PlayedPositions();
  return reader ? reader(played) : played;
}

uint16_t SampleLevel(int sample) {
  return static_cast<uint16_t>(std::min(65535, 2 * std::abs(sample)));
}

// The destructor body runs before m_use is destroyed, so the device use is still held while the
// voice goes back to the mixer.
CSoundVoiceBuffer::~CSoundVoiceBuffer() { ReleaseVoice(); }

void CSoundVoiceBuffer::CreateVoice(uint32_t bytes, int fileId, int line) {
  platform::CAudioMixer* mixer = m_use.Device().GetMixer();
  uint32_t result = platform::kDsErrNoDriver;
  // Only an unavailable control moves on to the next flag set; success or another error ends the
  // loop at once. If the last set is refused too, that result is raised.
  for (uint32_t flags : kFlagFallbacks) {
    result = mixer->CreateVoice(m_decoder->GetFormat(), bytes, flags, &m_voice);
    if (result != platform::kDsErrControlUnavail) break;
  }
  if (result != platform::kDsOk) RaiseSoundError(fileId, line, result);
}

// Can be called repeatedly, since the pointer is cleared. It stops the voice directly rather than
// through HaltOutput, whose override is no longer reachable from this class's destructor.
void CSoundVoiceBuffer::ReleaseVoice() {
  if (m_voice == nullptr) return;
  m_voice->Stop();
  m_use.Device().GetMixer()->ReleaseVoice(m_voice);
  m_voice = nullptr;
}

int CSoundVoiceBuffer::ClockElapsed() const { return static_cast<int>(GetTimeMs() - m_startTime); }

// m_end lies on the play clock and may be several passes on. With a length of 1000, an end of 3000
// and a held position of 2300, a one-shot is at 300 in the sound; a loop gets the same 300 from
// the remainder.
int64_t CSoundVoiceBuffer::HeldPlayPosition() const {
  if (m_loop) return m_length == 0 ? 0 : m_heldPosition % m_length;
  return static_cast<int64_t>(m_heldPosition) + m_length - m_end;
}

// Rounds down to a whole frame so that playback never starts in the middle of a sample. At 176400
// bytes per second and 4 bytes a frame, 3 ms is 529 bytes, cut to 528. Negative times count as 0,
// and the product is formed in 64 bits.
uint64_t CSoundVoiceBuffer::BytesAt(int64_t ms) const {
  const uint64_t blockAlign = std::max<uint64_t>(1, m_decoder->GetBlockAlign());
  const uint64_t bytes =
      static_cast<uint64_t>(std::max<int64_t>(0, ms)) * m_decoder->GetBytesPerSecond() / 1000;
  return bytes / blockAlign * blockAlign;
}

void CSoundVoiceBuffer::ApplyVolume() {
  m_voice->SetVolume(m_mute ? platform::kMinVolume : m_volume);
}

bool CSoundVoiceBuffer::PrepareVoiceStart() {
  if (m_mute && IsClockMode()) return false;
  ApplyVolume();
  return true;
}

// A sound of 1000 ms at position 2300 is in its third pass, which ends at 3000. A position exactly
// on a boundary belongs to the pass that begins there. An empty sound gives 0 and avoids the
// division by zero.
int CSoundVoiceBuffer::EndOfCurrentPass() {
  return m_length == 0 ? 0 : m_length * (GetPosition() / m_length + 1);
}

// Mute, loop, started and paused are not touched here.
void CSoundVoiceBuffer::ResetPlayState() {
  m_startTime = 0;
  m_heldPosition = 0;
  m_end = 0;
  m_volume = 0;
  m_frequencyChanged = false;
  m_clockSync = true;
}

void CSoundVoiceBuffer::SetMute(bool mute) {
  Enter();
  if (mute == m_mute) return;
  m_mute = mute;
  if (m_voice == nullptr || !m_started || m_paused) return;
  // IsClockMode would not do here, because it includes the mute flag that has just changed; this
  // asks whether the clock carries the position whenever the buffer is muted.
  const bool clock = m_clockSync && !m_frequencyChanged && AllowsClockMode();
  if (mute) {
    if (clock) {
      HaltOutput();
    } else {
      m_voice->SetVolume(platform::kMinVolume);
    }
  } else if (clock) {
    // The voice keeps the volume it had before the mute; the channel sets it right after.
    m_heldPosition = ClockElapsed();
    StartAtHeld();
  } else {
    // The voice ran on silently, so restoring the stored volume is enough. That includes a volume
    // set during the mute.
    m_voice->SetVolume(m_volume);
  }
}

// The caller passes IsClockMode as it was before its change. Nothing happens unless the mode
// flipped during a muted, running play. Leaving the mode restarts the stopped voice where the
// clock has got to, still silent; entering it notes the position and then halts the output.
void CSoundVoiceBuffer::ClockModeChanged(bool before) {
  const bool now = IsClockMode();
  if (now == before || !m_mute || !m_started || m_paused) return;
  if (!now) {
    m_heldPosition = ClockElapsed();
    m_voice->SetVolume(platform::kMinVolume);
    StartAtHeld();
  } else {
    m_heldPosition = GetPosition();
    HaltOutput();
  }
}

int CSoundVoiceBuffer::SetPan(int pan) {
  Enter();
  return m_voice == nullptr ? 1 : static_cast<int>(m_voice->SetPan(pan));
}

// While muted the volume is just stored and the answer is 0; the voice stays silent.
int CSoundVoiceBuffer::SetVolume(int volume) {
  Enter();
  if (m_voice == nullptr) return 1;
  m_volume = volume;
  return m_mute ? 0 : static_cast<int>(m_voice->SetVolume(volume));
}

int CSoundVoiceBuffer::SetFrequency(int hertz) {
  Enter();
  if (m_voice == nullptr) return 1;
  // The old mode must be read before m_frequencyChanged is updated, since IsClockMode depends on
  // it.
  const bool before = IsClockMode();
  const uint32_t result = m_voice->SetFrequency(static_cast<uint32_t>(std::max(0, hertz)));
  // 0, the own rate for the voice, counts as changed.
  m_frequencyChanged = static_cast<uint32_t>(hertz) != m_decoder->GetFormat().samplesPerSec;
  ClockModeChanged(before);
  return static_cast<int>(result);
}

int CSoundVoiceBuffer::SetClockSync(bool sync) {
  Enter();
  if (sync == m_clockSync) return 0;
  const bool before = IsClockMode();
  m_clockSync = sync;
  // Without a voice there is nothing to stop or start, so just the flag is kept.
  if (m_voice != nullptr) ClockModeChanged(before);
  return 0;
}

bool CSoundVoiceBuffer::IsOpen() {
  Enter();
  return m_open;
}
bool CSoundVoiceBuffer::IsAtStart() {
  Enter();
  return m_atStart;
}
bool CSoundVoiceBuffer::IsPaused() {
  Enter();
  // The pause flag counts only during a play; a buffer that is not started is not reported as
  // paused.
  return m_started && m_paused;
}
bool CSoundVoiceBuffer::IsMute() {
  Enter();
  return m_mute;
}
bool CSoundVoiceBuffer::IsLoop() {
  Enter();
  return m_loop;
}
bool CSoundVoiceBuffer::IsClockMode() {
  Enter();
  return m_mute && m_clockSync && !m_frequencyChanged && AllowsClockMode();
}
bool CSoundVoiceBuffer::IsClockSync() {
  Enter();
  return m_clockSync;
}

int CSoundVoiceBuffer::GetPan() {
  Enter();
  int pan = 0;
  if (m_voice != nullptr) m_voice->GetPan(&pan);
  return pan;
}

// Answers the stored volume rather than asking the voice, so a muted buffer still reports the
// volume it was given.
int CSoundVoiceBuffer::GetVolume() {
  Enter();
  return m_voice == nullptr ? 0 : m_volume;
}

int CSoundVoiceBuffer::GetFrequency() {
  Enter();
  uint32_t frequency = 0;
  if (m_voice != nullptr) m_voice->GetFrequency(&frequency);
  return static_cast<int>(frequency);
}

int CSoundVoiceBuffer::GetLength() {
  Enter();
  return m_length;
}

namespace {

// Levels of the frames in one locked region, appended at `done`.
void ConvertLevels(const uint8_t* bytes, uint32_t size, const platform::PcmFormat& format,
                   uint16_t* left, uint16_t* right, int& done, int count) {
  const uint32_t frames = size / format.blockAlign;
  // `done` carries on from one region to the next, and `count` caps the total over both.
  for (uint32_t i = 0; i < frames && done < count; ++i, ++done) {
    const uint8_t* frame = bytes + i * format.blockAlign;
    int samples[2] = {0, 0};
    for (int c = 0; c < format.channels; ++c) {
      if (format.bitsPerSample == 8) {
        // 8-bit PCM is unsigned around 128, so a byte of 0 becomes -128 and a level of 256.
        samples[c] = frame[c] - 128;
      } else {
        int16_t value;
        std::memcpy(&value, frame + 2 * c, 2);
        samples[c] = value;
      }
    }
    left[done] = SampleLevel(samples[0]);
    // A mono sound gives its one channel to both sides.
    right[done] = SampleLevel(format.channels == 2 ? samples[1] : samples[0]);
  }
}

}  // namespace

int CSoundVoiceBuffer::GetLevels(int count, uint16_t* left, uint16_t* right) {
  Enter();
  if (m_voice == nullptr || count <= 0) return 1;
  // The guard is taken before the cursor is read, so the cursor and the data after it belong
  // together. From here on the function leaves through the single UnlockLevels at the end.
  LockLevels();
  int result = 0;
  uint32_t cursor = 0;
  const platform::PcmFormat format = m_voice->Format();
  void* first = nullptr;
  void* second = nullptr;
  uint32_t firstBytes = 0;
  uint32_t secondBytes = 0;
  const uint32_t bytes = static_cast<uint32_t>(count) * format.blockAlign;
  if (m_voice->GetCurrentPosition(&cursor, nullptr) != platform::kDsOk) {
    result = 1;
  } else {
    uint32_t locked = m_voice->Lock(cursor, bytes, &first, &firstBytes, &second, &secondBytes);
    // A lost buffer is restored and locked once more; a second failure answers 2.
    if (locked == platform::kDsErrBufferLost) {
      m_voice->Restore();
      locked = m_voice->Lock(cursor, bytes, &first, &firstBytes, &second, &secondBytes);
    }
    if (locked != platform::kDsOk) {
      result = 2;
    } else {
      int done = 0;
      ConvertLevels(static_cast<uint8_t*>(first), firstBytes, format, left, right, done, count);
      // A range that runs past the end of the voice memory comes back in two regions. Four frames
      // of 4 bytes starting 8 bytes before the end give two frames from the first region and two
      // from the second.
      if (second != nullptr)
        ConvertLevels(static_cast<uint8_t*>(second), secondBytes, format, left, right, done, count);
      m_voice->Unlock(first, firstBytes, second, secondBytes);
    }
  }
  UnlockLevels();
  return result;
}

int CSoundVoiceBuffer::GetLevel(uint16_t& left, uint16_t& right) {
  return GetLevels(1, &left, &right);
}
