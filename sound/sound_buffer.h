#pragma once
// A sound buffer plays the PCM data of one decoder through one voice of the mixer. CSoundBuffer
// is the interface the sound object forwards to; the static buffer holds a whole short sound,
// the stream buffers refill a two-second ring, and the null buffer stands in while nothing is
// loaded. Volumes and pans are in hundredths of a decibel (volume -10000..0, pan -10000 left ..
// 10000 right); positions and lengths in milliseconds. Setters answer 0 on success, 1 without
// a voice, otherwise the voice's error.
//
// Every buffer keeps its own play clock (GetTimeMs since it started). While it is muted, its
// clock sync is on and it plays at the sound's own rate (the clock mode), it stops its voice and
// lets the clock carry the position; unmuted, it starts the voice where the clock has got to. A
// one-shot at its own rate plays, as IsPlaying answers, until its play clock reaches its end.

#include <atomic>
#include <cstdint>
#include <functional>

#include "sound/sound_device.h"

class CSoundDecoder;

// Where the device has played a sound (a stream's play position, a buffer's play cursor, in
// milliseconds) follows how far it has mixed, which no two runs share. The main thread's readings
// pass through a reader installed in their place, which is given the device's answer: a run's
// record notes each and its replay answers the same. The refill timer's own readings do not pass
// through it.
using PlayedPositionReader = std::function<int(int played)>;
// Installs the reader (empty: the device's answers stand) and answers the one it replaces. Main
// thread only.
PlayedPositionReader SetPlayedPositionReader(PlayedPositionReader reader);
// The device's answer as the reader in force gives it.
int ReadPlayedPosition(int played);

namespace platform {
class CAudioVoice;
}

class CSoundBuffer {
 public:
  virtual ~CSoundBuffer() = default;
  virtual bool Open(CSoundDecoder* decoder) = 0;
  virtual bool Close() = 0;
  virtual void Play() = 0;
  virtual void Stop() = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  virtual void SetMute(bool mute) = 0;
  virtual void PlayFrom(int ms) = 0;
  virtual int SetLoop(bool loop) = 0;
  virtual int SetPan(int pan) = 0;
  virtual int SetVolume(int volume) = 0;
  virtual int SetFrequency(int hertz) = 0;
  virtual int SetClockSync(bool sync) = 0;
  virtual bool IsOpen() = 0;
  virtual bool IsAtStart() = 0;
  virtual bool IsPaused() = 0;
  virtual bool IsMute() = 0;
  virtual bool IsPlaying() = 0;
  virtual bool IsLoop() = 0;
  virtual bool IsClockMode() = 0;
  virtual bool IsClockSync() = 0;
  virtual int GetPan() = 0;
  virtual int GetVolume() = 0;
  virtual int GetFrequency() = 0;
  virtual int GetLength() = 0;
  virtual int GetCursorPosition() = 0;
  virtual int GetPosition() = 0;
  // `count` frames of levels from the play cursor: 0 done, 1 no cursor, 2 no data.
  virtual int GetLevels(int count, uint16_t* left, uint16_t* right) = 0;
  virtual int GetLevel(uint16_t& left, uint16_t& right) = 0;
};

// Stands in while nothing is loaded: accepts every call and reports an empty, stopped sound.
class CSoundNullBuffer final : public CSoundBuffer {
 public:
  bool Open(CSoundDecoder*) override { return false; }
  bool Close() override { return false; }
  void Play() override {}
  void Stop() override {}
  void Pause() override {}
  void Resume() override {}
  void SetMute(bool) override {}
  void PlayFrom(int) override {}
  int SetLoop(bool) override { return 1; }
  int SetPan(int) override { return 1; }
  int SetVolume(int) override { return 1; }
  int SetFrequency(int) override { return 1; }
  int SetClockSync(bool) override { return 1; }
  bool IsOpen() override { return false; }
  bool IsAtStart() override { return false; }
  bool IsPaused() override { return false; }
  bool IsMute() override { return false; }
  bool IsPlaying() override { return false; }
  bool IsLoop() override { return false; }
  bool IsClockMode() override { return false; }
  bool IsClockSync() override { return false; }
  int GetPan() override { return 0; }
  int GetVolume() override { return 0; }
  int GetFrequency() override { return 0; }
  int GetLength() override { return 0; }
  int GetCursorPosition() override { return 0; }
  int GetPosition() override { return 0; }
  int GetLevels(int, uint16_t*, uint16_t*) override { return 1; }
  int GetLevel(uint16_t&, uint16_t&) override { return 1; }

 private:
  CSoundDeviceUse m_use;
};

// What the static and stream buffers share: the device use, the voice, the decoder and the
// play clock, with the volume, pan, mute and clock-mode rules. A kind supplies how its voice
// stops and how it starts again at the held position.
class CSoundVoiceBuffer : public CSoundBuffer {
 public:
  // The creation flags tried in turn while the mixer answers that a control is unavailable.
  static constexpr uint32_t kFlagFallbacks[] = {0x180E0, 0x180C0, 0x18080, 0x18000, 0x10000, 0};

  ~CSoundVoiceBuffer() override;

  void SetMute(bool mute) override;
  int SetPan(int pan) override;
  int SetVolume(int volume) override;
  int SetFrequency(int hertz) override;
  int SetClockSync(bool sync) override;
  bool IsOpen() override;
  bool IsAtStart() override;
  bool IsPaused() override;
  bool IsMute() override;
  bool IsLoop() override;
  bool IsClockMode() override;
  bool IsClockSync() override;
  int GetPan() override;
  int GetVolume() override;
  int GetFrequency() override;
  int GetLength() override;
  int GetLevels(int count, uint16_t* left, uint16_t* right) override;
  int GetLevel(uint16_t& left, uint16_t& right) override;

  // The voice, for tests and the level readers; null before Open.
  const platform::CAudioVoice* Voice() const { return m_voice; }

 protected:
  CSoundVoiceBuffer() = default;

  // Every public operation of a kind starts here (the stream raises a refill failure here).
  virtual void Enter() {}
  // Silences the voice for good (the static buffer stops it, a stream stops its playback).
  virtual void HaltOutput() = 0;
  // Starts the voice at the held position (positioning, or a stream's seek-and-start).
  virtual void StartAtHeld() = 0;
  // Whether the clock mode may hold for this buffer at all.
  virtual bool AllowsClockMode() { return true; }
  // Level reads run under this guard (the stream's refill lock).
  virtual void LockLevels() {}
  virtual void UnlockLevels() {}

  // Creates the voice of `bytes` with the flag fall-back; a refusal is fatal at (id, line).
  void CreateVoice(uint32_t bytes, int fileId, int line);
  void ReleaseVoice();
  // The position of the play clock: now - start time.
  int ClockElapsed() const;
  // Whether the play clock times this sound's end: a one-shot at its own rate ends when the
  // program's clock has run its length, whatever the device has mixed by then (a device that
  // started late, a window's device against the frames of a recorded run). A record of the run
  // then meets each end at the same frame, in the window and headless.
  bool EndsByClock() const { return !m_loop && !m_frequencyChanged; }
  // p for the held position: modulo the length when looping, else held + length - end.
  int64_t HeldPlayPosition() const;
  // A position in ms as a byte offset, whole frames.
  uint64_t BytesAt(int64_t ms) const;
  // The stored volume to the voice, or -10000 while muted.
  void ApplyVolume();
  // Before the voice starts again: false while the clock mode keeps it stopped, else the volume
  // is applied and true.
  bool PrepareVoiceStart();
  // The end of the pass the position is in, where a loop switched off ends.
  int EndOfCurrentPass();
  // The play state of a freshly opened buffer.
  void ResetPlayState();
  void ClockModeChanged(bool before);

  CSoundDeviceUse m_use;
  platform::CAudioVoice* m_voice = nullptr;
  CSoundDecoder* m_decoder = nullptr;
  int m_length = 0;
  uint32_t m_startTime = 0;
  int m_heldPosition = 0;
  int m_end = 0;
  bool m_atStart = false;
  bool m_open = false;
  std::atomic<bool> m_started{false};  // the stream's timer thread ends a play
  bool m_paused = false;
  bool m_mute = false;
  bool m_loop = false;
  bool m_clockSync = true;
  bool m_frequencyChanged = false;
  int m_volume = 0;
};

// A sample frame's level: 2 x |s| as an unsigned 16-bit value, s the sample (byte - 128 for 8
// bits); -32768 saturates at 65535.
uint16_t SampleLevel(int sample);
