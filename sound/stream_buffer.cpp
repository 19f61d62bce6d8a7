/*
 * Streams a sound through a ring that is refilled behind the play cursor. Open fills the whole
 * ring; after that the timer's Tick measures what the cursor has freed and RefillRing writes that
 * much, through FillData, from the decoder, the loop's start or silence. The main thread and the
 * timer share the voice, the decoder and the ring totals: m_refillLock keeps ticks out, and
 * m_positionLock guards the totals GetPosition reads. A start from the middle stops playback,
 * seeks the decoder and refills the ring from there. The looping stream changes FillData so that
 * refills follow its jump pairs.
 */
#include "sound/stream_buffer.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "foundation/clock.h"
#include "platform/audio_mixer.h"
#include "platform/timer_service.h"
#include "sound/sound_decoder.h"
#include "sound/sound_errors.h"

namespace {

constexpr CSoundStreamBuffer::ErrorLines kStreamLines = {10152, 77, 743, 818, 907, 922};
constexpr CSoundStreamBuffer::ErrorLines kLoopStreamLines = {10148, 80, 754, 862, 953, 968};

// Thrown out of a timer tick whose refill failed, after the failure is recorded.
struct TickFailure {};

// The buffer whose tick the calling thread runs, if any.
thread_local const CSoundStreamBuffer* t_ticking = nullptr;

}  // namespace

CSoundStreamBuffer::CSoundStreamBuffer() : CSoundStreamBuffer(kStreamLines) {}

CSoundStreamBuffer::CSoundStreamBuffer(const ErrorLines& lines) : m_lines(lines) {}

// The timer holds a bare pointer to this buffer, so it has to be gone before the members are.
CSoundStreamBuffer::~CSoundStreamBuffer() { StopPlayback(); }

void CSoundStreamBuffer::Enter() {
  // The exchange takes the failure out, so it is raised once and not again by the next call.
  const uint64_t pending = m_pendingError.exchange(0);
  if (pending != 0)
    RaiseSoundError(m_lines.fileId, static_cast<int>(pending >> 32),
                    static_cast<uint32_t>(pending));
}

void CSoundStreamBuffer::Fail(int line, int64_t code) {
  if (t_ticking == this) {
    // The line in the high half is non-zero, so a failure with code 0 still counts as pending. A
    // negative code keeps its low 32 bits: -4 is stored as 0xFFFFFFFC.
    m_pendingError.store(uint64_t{static_cast<uint32_t>(line)} << 32 | static_cast<uint32_t>(code));
    throw TickFailure{};
  }
  RaiseSoundError(m_lines.fileId, line, static_cast<uint32_t>(code));
}

bool CSoundStreamBuffer::Open(CSoundDecoder* decoder) {
  Enter();
  if (m_open) Close();
  if (m_use.Device().GetMixer() == nullptr || decoder == nullptr) return false;
  m_decoder = decoder;
  m_length = decoder->GetLength();
  if (m_length < kRingMs) Fail(m_lines.tooShort, 0);
  // Two seconds of data: at 176400 bytes per second the ring is 352800 bytes.
  m_ringSize = decoder->GetBytesPerSecond() * kRingMs / 1000;
  CreateVoice(static_cast<uint32_t>(m_ringSize), m_lines.fileId, m_lines.creation);
  m_timerId = 0;
  ResetPlayState();
  ResetRingTotals();
  // Comes before the refill, since the looping stream must know its first jump point when the ring
  // is filled.
  OnDecoderRewound();
  RefillRing(m_ringSize);
  // The ring now holds the data's first two seconds unplayed, so the first Play need not fill it
  // again.
  m_atStart = true;
  m_open = true;
  return true;
}

bool CSoundStreamBuffer::Close() {
  Enter();
  StopPlayback();
  ReleaseVoice();
  m_started = false;
  m_paused = false;
  m_open = false;
  return true;
}

// ---- The ring ----

bool CSoundStreamBuffer::LockRing(uint32_t bytes, void** first, uint32_t* firstBytes, void** second,
                                  uint32_t* secondBytes) {
  const uint32_t at = static_cast<uint32_t>(m_writePosition);
  uint32_t result = m_voice->Lock(at, bytes, first, firstBytes, second, secondBytes);
  if (result == platform::kDsErrBufferLost) {
    m_voice->Restore();
    result = m_voice->Lock(at, bytes, first, firstBytes, second, secondBytes);
  }
  return result == platform::kDsOk;
}

unsigned CSoundStreamBuffer::FillFromDecoder(uint32_t bytes) {
  void* first = nullptr;
  void* second = nullptr;
  uint32_t firstBytes = 0;
  uint32_t secondBytes = 0;
  // Locking comes before reading: when it fails, the decoder has not moved and no data is skipped.
  if (!LockRing(bytes, &first, &firstBytes, &second, &secondBytes)) return 0;
  const unsigned firstRead = m_decoder->Read(first, firstBytes);
  if (firstRead < firstBytes) {
    m_voice->Unlock(first, firstRead, nullptr, 0);
    Fail(m_lines.firstShort, m_decoder->GetErrorValue());
  }
  unsigned secondRead = 0;
  if (second != nullptr) {
    secondRead = m_decoder->Read(second, secondBytes);
    if (secondRead < secondBytes) {
      m_voice->Unlock(first, firstRead, second, secondRead);
      Fail(m_lines.secondShort, m_decoder->GetErrorValue());
    }
  }
  const unsigned read = firstRead + secondRead;
  // The lock comes in two parts where it crosses the ring's end. With a ring of 352800, 10000
  // bytes at 350000 fill 2800 at the end and 7200 at the start, and the write position becomes
  // 7200.
  m_writePosition = (m_writePosition + read) % m_ringSize;
  m_voice->Unlock(first, firstRead, second, secondRead);
  m_refillWritten += read;
  return read;
}

void CSoundStreamBuffer::FillSilence(uint32_t bytes) {
  void* first = nullptr;
  void* second = nullptr;
  uint32_t firstBytes = 0;
  uint32_t secondBytes = 0;
  if (!LockRing(bytes, &first, &firstBytes, &second, &secondBytes)) return;
  const uint8_t silence = m_decoder->GetSilenceValue();
  std::memset(first, silence, firstBytes);
  if (second != nullptr) std::memset(second, silence, secondBytes);
  m_writePosition = (m_writePosition + firstBytes + secondBytes) % m_ringSize;
  m_voice->Unlock(first, firstBytes, second, secondBytes);
  // Silence counts as written, so the totals stay in step with the cursor after the data has
  // ended.
  m_refillWritten += firstBytes + secondBytes;
}

void CSoundStreamBuffer::RefillPlain(int64_t bytes) {
  if (bytes <= 0 || static_cast<uint64_t>(bytes) > m_ringSize) return;
  const uint32_t n = static_cast<uint32_t>(bytes);
  const int64_t remaining = static_cast<int64_t>(m_decoder->GetDataSize()) -
                            static_cast<int64_t>(m_decoder->GetPosition());
  if (remaining < 0) Fail(m_lines.negativeRemaining, remaining);
  if (remaining >= n) {
    FillFromDecoder(n);
  } else if (remaining > 0) {
    const uint32_t head = static_cast<uint32_t>(remaining);
    // The rest follows only a complete head; after a failed lock it would land where the head
    // belongs. With 17640 bytes wanted and 5000 left, the head is 5000 and the other 12640 come
    // from the loop's start or are silence.
    if (FillFromDecoder(head) == head) {
      if (m_loop) {
        m_decoder->Rewind();
        OnDecoderRewound();
        FillFromDecoder(n - head);
      } else {
        FillSilence(n - head);
      }
    }
  } else if (m_loop) {
    m_decoder->Rewind();
    OnDecoderRewound();
    FillFromDecoder(n);
  } else {
    FillSilence(n);
  }
}

void CSoundStreamBuffer::RefillRing(uint64_t bytes) {
  m_refillWritten = 0;
  FillData(static_cast<int64_t>(bytes));
  // Both totals change under one lock, so GetPosition cannot pair a new count with an old
  // snapshot.
  std::lock_guard<std::mutex> guard(m_positionLock);
  m_bytesWritten += m_refillWritten;
  m_writeSnapshot = m_writePosition;
}

// ---- Playback and the timer ----

void CSoundStreamBuffer::TimerCallback(uint32_t, void* user) {
  auto* buffer = static_cast<CSoundStreamBuffer*>(user);
  if (!buffer->m_started) return;
  // Held by an earlier tick or by the main thread, the lock makes this tick give up; the next one
  // finds the larger gap and fills it.
  if (buffer->m_refillLock.exchange(1) != 0) return;
  t_ticking = buffer;
  try {
    buffer->Tick();
  } catch (const TickFailure&) {
    // The exchange claims the timer id, so StopPlayback finds 0 and does not kill the timer again.
    // StopPlayback itself cannot be called here: it would wait for the lock this tick holds.
    platform::TimerService().Kill(buffer->m_timerId.exchange(0));
    buffer->m_voice->Stop();
    buffer->m_started = false;
  }
  t_ticking = nullptr;
  buffer->m_refillLock.store(0);
}

void CSoundStreamBuffer::Tick() {
  if (EndsByPosition() && GetPosition() >= m_end) {
    platform::TimerService().Kill(m_timerId.exchange(0));
    m_voice->Stop();
    // A one-shot the play clock times plays on until the clock reaches its end (IsPlaying).
    if (!EndsByClock()) m_started = false;
    return;
  }
  uint32_t cursor = 0;
  if (m_voice->GetCurrentPosition(&cursor, nullptr) != platform::kDsOk) return;
  // Each refill writes up to where the cursor stood, so the distance from the write position to
  // the cursor is what has played since. With a ring of 352800, write position 350000 and cursor
  // 14840 it is -335160 + 352800 = 17640 bytes, or 100 ms at 176400 bytes per second.
  int64_t free = static_cast<int64_t>(cursor) - static_cast<int64_t>(m_writePosition);
  if (free < 0) free += static_cast<int64_t>(m_ringSize);
  if (free != 0) RefillRing(static_cast<uint64_t>(free));
}

// The lock is not recursive: a thread that already holds it would wait here forever.
void CSoundStreamBuffer::TakeRefillLock() {
  while (m_refillLock.exchange(1) != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void CSoundStreamBuffer::StartPlayback() {
  StopPlayback();
  uint32_t result = m_voice->Play(platform::kVoicePlayLooping);
  if (result == platform::kDsErrBufferLost) {
    m_voice->Restore();
    result = m_voice->Play(platform::kVoicePlayLooping);
  }
  if (result != platform::kDsOk) return;
  m_timerId = platform::TimerService().SetEvent(kRefillPeriodMs, &TimerCallback, this);
  // Without a timer nothing would refill the ring and the same two seconds would repeat, so the
  // voice stops.
  if (m_timerId == 0) m_voice->Stop();
}

void CSoundStreamBuffer::StopPlayback() {
  if (m_voice == nullptr) return;
  if (const uint32_t id = m_timerId.exchange(0); id != 0) platform::TimerService().Kill(id);
  // A tick may still be running after the kill. Once the lock is taken it has finished, and the
  // voice can be stopped without a refill going on beside it.
  TakeRefillLock();
  m_voice->Stop();
  m_refillLock.store(0);
}

void CSoundStreamBuffer::RewindRing() {
  // An unplayed ring already starts with the data's first bytes and needs no decoding.
  if (m_atStart) return;
  m_decoder->Rewind();
  ResetRingTotals();
  m_voice->SetCurrentPosition(0);
  // The pairs start over with the data, before the refill meets the first jump point.
  OnDecoderRewound();
  RefillRing(m_ringSize);
  m_atStart = true;
}

bool CSoundStreamBuffer::SeekRing(int64_t ms) {
  if (ms >= m_length && !m_loop) return false;
  // A loop's held position may span several passes: 7500 ms into a 3000 ms sound seeks to 1500 ms.
  if (m_loop) ms = m_length == 0 ? 0 : ms % m_length;
  m_decoder->Seek(static_cast<int64_t>(BytesAt(ms)));
  ResetRingTotals();
  m_voice->SetCurrentPosition(0);
  RefillRing(m_ringSize);
  // The ring now begins at the sought position, so a later Play has to fill it again from the
  // start.
  m_atStart = false;
  return true;
}

void CSoundStreamBuffer::ResetRingTotals() {
  m_writePosition = 0;
  std::lock_guard<std::mutex> guard(m_positionLock);
  m_bytesWritten = 0;
  m_writeSnapshot = 0;
}

void CSoundStreamBuffer::RestartAtHeld() {
  StopPlayback();
  // Clears the mark even if PrepareVoiceStart then holds the voice back; the next Play will
  // rewind.
  m_atStart = false;
  m_paused = false;
  if (PrepareVoiceStart()) SeekAndStart();
}

void CSoundStreamBuffer::SeekAndStart() {
  StopPlayback();
  // False means a one-shot held at or past its end, which is stopped instead.
  if (SeekRing(HeldPlayPosition())) {
    StartPlayback();
  } else {
    Stop();
  }
}

void CSoundStreamBuffer::Play() {
  Enter();
  if (m_voice == nullptr || m_started) return;
  // A tick that ends the sound clears m_started before it gives up the lock; this waits for it
  // before the ring is touched.
  StopPlayback();
  m_started = true;
  m_paused = false;
  m_startTime = GetTimeMs();
  m_heldPosition = 0;
  m_end = m_length;
  RewindRing();
  m_atStart = false;
  if (PrepareVoiceStart()) StartPlayback();
}

void CSoundStreamBuffer::PlayFrom(int ms) {
  Enter();
  if (m_voice == nullptr) return;
  m_started = true;
  m_heldPosition = ms;
  m_startTime = GetTimeMs() - static_cast<uint32_t>(ms);
  m_end = m_length;
  // While paused, only the held position and the clock move; Resume then starts from the new
  // place.
  if (!m_paused) RestartAtHeld();
}

void CSoundStreamBuffer::Stop() {
  Enter();
  if (!m_started || m_voice == nullptr) return;
  StopPlayback();
  m_started = false;
  m_paused = false;
}

void CSoundStreamBuffer::Pause() {
  Enter();
  if (!m_started || m_voice == nullptr || m_paused) return;
  // Read before m_heldPosition changes, because GetPosition counts from the old value.
  m_heldPosition = GetPosition();
  StopPlayback();
  m_paused = true;
}

void CSoundStreamBuffer::Resume() {
  Enter();
  if (!m_started || m_voice == nullptr || !m_paused) return;
  m_startTime = GetTimeMs() - static_cast<uint32_t>(m_heldPosition);
  // The decoder is ahead of what was heard by the unplayed part of the ring, so resuming seeks
  // back and fills the ring anew from the held position.
  RestartAtHeld();
}

int CSoundStreamBuffer::SetLoop(bool loop) {
  Enter();
  if (loop == m_loop) return 0;
  // A one-shot that has played to its end stays ended when it becomes a loop.
  if (m_started && !m_paused && !IsPlaying()) m_started = false;
  // Computed while m_loop is still true: afterwards GetPosition would cap the position at the old
  // end.
  if (m_started && !loop) m_end = EndOfCurrentPass();
  m_loop = loop;
  return 0;
}

bool CSoundStreamBuffer::IsPlaying() {
  Enter();
  if (m_voice == nullptr || !m_started || m_paused) return false;
  if (m_loop) return true;
  if (EndsByClock()) return ClockElapsed() < m_end;
  return GetPosition() < m_end;
}

int CSoundStreamBuffer::GetPosition() {
  // A tick skips Enter, which would raise a recorded error on the timer thread.
  if (t_ticking != this) Enter();
  if (m_voice == nullptr || !m_started) return 0;
  if (m_paused) return m_heldPosition;
  if (m_mute && m_clockSync && !m_frequencyChanged && AllowsClockMode()) {
    const int elapsed = ClockElapsed();
    return m_loop ? elapsed : std::min(elapsed, m_end);
  }
  uint64_t written = 0;
  uint64_t snapshot = 0;
  {
    std::lock_guard<std::mutex> guard(m_positionLock);
    written = m_bytesWritten;
    snapshot = m_writeSnapshot;
  }
  uint32_t cursor = 0;
  if (m_voice->GetCurrentPosition(&cursor, nullptr) != platform::kDsOk) cursor = 0;
  int64_t passes = static_cast<int64_t>(written / m_ringSize);
  // The ring holds the last m_ringSize bytes written: those before the snapshot belong to the
  // newest pass, those from it on to the pass before. With a ring of 352800, 723240 written and
  // snapshot 17640, passes is 2; cursor 5000 stands for byte 710600, cursor 20000 for byte 372800.
  if (cursor >= snapshot) --passes;
  const int64_t played = passes * static_cast<int64_t>(m_ringSize) + cursor;
  const int64_t bytesPerSecond = static_cast<int64_t>(m_decoder->GetBytesPerSecond());
  // The totals start from 0 at every seek, so the position the ring was filled from is added.
  int64_t position = played * 1000 / bytesPerSecond + m_heldPosition;
  position = std::max<int64_t>(0, position);
  if (!m_loop) position = std::min<int64_t>(position, m_end);
  return t_ticking == this ? static_cast<int>(position)
                           : ReadPlayedPosition(static_cast<int>(position));
}

int CSoundStreamBuffer::GetCursorPosition() {
  Enter();
  return m_length == 0 ? 0 : GetPosition() % m_length;
}

// ---- Looping stream ----

CSoundLoopStreamBuffer::CSoundLoopStreamBuffer(std::vector<SoundLoopPair> pairs)
    : CSoundStreamBuffer(kLoopStreamLines), m_pairs(std::move(pairs)) {}

bool CSoundLoopStreamBuffer::Open(CSoundDecoder* decoder) {
  if (decoder != nullptr) {
    // Jumps land on whole frames.
    const int64_t blockAlign = std::max<int64_t>(1, static_cast<int64_t>(decoder->GetBlockAlign()));
    for (SoundLoopPair& pair : m_pairs) {
      // Rounds down for negative offsets too: with 4-byte frames 10 becomes 8 and -3 becomes -4.
      pair.jumpPoint -= ((pair.jumpPoint % blockAlign) + blockAlign) % blockAlign;
      pair.jumpTarget -= ((pair.jumpTarget % blockAlign) + blockAlign) % blockAlign;
    }
  }
  // The pairs are rounded first because the base Open already picks the first pair and fills the
  // ring by it.
  return CSoundStreamBuffer::Open(decoder);
}

bool CSoundLoopStreamBuffer::Close() {
  // Playback has to end before the pairs are cleared, since a tick reads them.
  const bool closed = CSoundStreamBuffer::Close();
  m_pairs.clear();
  m_nextPair = -1;
  return closed;
}

bool CSoundLoopStreamBuffer::IsPlaying() {
  if (!m_pairs.empty()) {
    const bool running = m_voice != nullptr && m_started && !m_paused;
    // The base answer adds nothing to running, but the call raises a failure recorded by the
    // timer.
    return CSoundStreamBuffer::IsPlaying() || running;
  }
  return CSoundStreamBuffer::IsPlaying();
}

int CSoundLoopStreamBuffer::FindPair(int64_t position) const {
  int found = -1;
  for (size_t i = 0; i < m_pairs.size(); ++i) {
    // The pairs may stand in any order, and of equal jump points the first wins. With points 5000,
    // 2000 and 8000, position 3000 finds the pair at 5000.
    if (m_pairs[i].jumpPoint >= position &&
        (found < 0 || m_pairs[i].jumpPoint < m_pairs[found].jumpPoint))
      found = static_cast<int>(i);
  }
  return found;
}

void CSoundLoopStreamBuffer::FillData(int64_t bytes) {
  // The jumps within this refill are taken in turn; a jump point already passed jumps at once
  // and fills nothing. Pairs that keep landing on their own jump points would never let the
  // data move: after one round of them the walk ends.
  int64_t left = bytes;
  int stalled = 0;
  while (m_nextPair >= 0 && stalled <= static_cast<int>(m_pairs.size())) {
    const SoundLoopPair pair = m_pairs[static_cast<size_t>(m_nextPair)];
    const int64_t upTo = pair.jumpPoint - static_cast<int64_t>(Decoder()->GetPosition());
    // The jump lies beyond this refill, so the rest is plain data; a jump point exactly at the
    // refill's end is taken now.
    if (upTo > left) break;
    // Searching from the target lets a pair find itself again, which repeats the body. With point
    // 800000 and target 200000, a refill of 70000 at position 750000 writes 50000, seeks to 200000
    // and goes on with 20000, the same pair being next.
    m_nextPair = FindPair(pair.jumpTarget);
    const int64_t step = std::max<int64_t>(0, upTo);
    RefillPlain(step);
    Decoder()->Seek(pair.jumpTarget);
    left -= step;
    stalled = step == 0 ? stalled + 1 : 0;
  }
  RefillPlain(left);
}
