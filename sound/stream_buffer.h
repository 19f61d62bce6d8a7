#pragma once
// Streaming buffers for long sounds: a voice holding a two-second ring plays endlessly while a
// periodic timer refills, every 100 ms, the part of the ring already played. The looping stream
// follows the loop pairs of a definition file: when the data reaches a jump point it goes on at
// the jump target, so an introduction can lead into an endlessly repeated body.
//
// Threads: the refill timer runs beside the main thread. It never waits: a tick that finds the
// refill lock held is skipped. Main-thread operations that touch the ring or the decoder first
// stop playback (kill the timer, then take and release the refill lock). A refill that fails on
// the timer thread records its line and code and stops the sound; the next main-thread call on
// the buffer raises the error.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "sound/sound_buffer.h"

// One loop pair: byte offsets into the decoded data.
struct SoundLoopPair {
  int64_t jumpPoint;
  int64_t jumpTarget;
};

class CSoundStreamBuffer : public CSoundVoiceBuffer {
 public:
  static constexpr int kRingMs = 2000;
  static constexpr uint32_t kRefillPeriodMs = 100;

  CSoundStreamBuffer();
  ~CSoundStreamBuffer() override;

  bool Open(CSoundDecoder* decoder) override;
  bool Close() override;
  void Play() override;
  void Stop() override;
  void Pause() override;
  void Resume() override;
  void PlayFrom(int ms) override;
  int SetLoop(bool loop) override;
  bool IsPlaying() override;
  int GetCursorPosition() override;
  int GetPosition() override;

  // Source id and lines of this kind's fatal errors.
  struct ErrorLines {
    int fileId;
    int tooShort;
    int creation;
    int negativeRemaining;
    int firstShort;
    int secondShort;
  };

 protected:
  explicit CSoundStreamBuffer(const ErrorLines& lines);

  // Writes `bytes` into the ring from the decoder's position; the looping stream follows its
  // pairs.
  virtual void FillData(int64_t bytes) { RefillPlain(bytes); }
  // Called where the decoder goes back to the data's start.
  virtual void OnDecoderRewound() {}
  // Whether the position alone may end the sound.
  virtual bool EndsByPosition() const { return !m_loop; }
  // Refills `bytes` as a plain stream does: data, then the loop's start or silence.
  void RefillPlain(int64_t bytes);
  // Kills the timer and waits out a tick in progress, then stops the voice.
  void StopPlayback();
  CSoundDecoder* Decoder() const { return m_decoder; }

 private:
  static void TimerCallback(uint32_t id, void* user);
  void Enter() override;
  void HaltOutput() override { StopPlayback(); }
  void StartAtHeld() override { SeekAndStart(); }
  void LockLevels() override { TakeRefillLock(); }
  void UnlockLevels() override { m_refillLock.store(0); }

  void Tick();
  // A refill: FillData, then the totals GetPosition reads.
  void RefillRing(uint64_t bytes);
  unsigned FillFromDecoder(uint32_t bytes);
  void FillSilence(uint32_t bytes);
  // Locks `bytes` at the write position, restoring a lost voice once.
  bool LockRing(uint32_t bytes, void** first, uint32_t* firstBytes, void** second,
                uint32_t* secondBytes);
  void StartPlayback();
  void RewindRing();
  bool SeekRing(int64_t ms);
  void SeekAndStart();
  // Stops playback and starts it again at the held position (Resume, PlayFrom).
  void RestartAtHeld();
  // Write position, bytes written and write snapshot back to 0.
  void ResetRingTotals();
  void TakeRefillLock();
  // A failed refill: fatal on the main thread; recorded and thrown out of a timer tick.
  void Fail(int line, int64_t code);

  ErrorLines m_lines;
  uint64_t m_ringSize = 0;
  std::atomic<uint32_t> m_timerId{0};
  std::atomic<uint32_t> m_refillLock{0};
  uint64_t m_writePosition = 0;
  uint64_t m_refillWritten = 0;  // bytes the refill in progress wrote
  // Totals read by GetPosition, written by refills on either thread.
  std::mutex m_positionLock;
  uint64_t m_bytesWritten = 0;
  uint64_t m_writeSnapshot = 0;
  // A failure recorded on the timer thread: line in the high half, code in the low; 0 for none.
  std::atomic<uint64_t> m_pendingError{0};
};

class CSoundLoopStreamBuffer final : public CSoundStreamBuffer {
 public:
  // Takes the pairs (points and targets are rounded down to whole frames when opened).
  explicit CSoundLoopStreamBuffer(std::vector<SoundLoopPair> pairs);
  // No tick may walk the pairs while they go.
  ~CSoundLoopStreamBuffer() override { StopPlayback(); }

  bool Open(CSoundDecoder* decoder) override;
  bool Close() override;
  bool IsPlaying() override;

 protected:
  void FillData(int64_t bytes) override;
  void OnDecoderRewound() override { m_nextPair = FindPair(0); }
  bool EndsByPosition() const override { return !m_loop && m_pairs.empty(); }
  bool AllowsClockMode() override { return m_pairs.empty(); }

 private:
  // The pair with the smallest jump point at or after `position`; -1 when none.
  int FindPair(int64_t position) const;

  std::vector<SoundLoopPair> m_pairs;
  int m_nextPair = -1;
};
