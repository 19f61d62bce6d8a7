#pragma once
// The static buffer: the whole sound decoded into one voice when it is opened, for short
// sounds. Playing, pausing, muting and positioning then cost no decoding.

#include "sound/sound_buffer.h"

class CSoundStaticBuffer final : public CSoundVoiceBuffer {
 public:
  // The most PCM bytes one static buffer holds (about six minutes of 44.1 kHz stereo); a longer
  // sound streams.
  static constexpr uint64_t kMaxBytes = uint64_t{64} << 20;

  CSoundStaticBuffer() = default;
  ~CSoundStaticBuffer() override = default;

  // Takes the decoder (not owned) and fills a voice of its whole data; false, with no voice, for
  // data over kMaxBytes.
  bool Open(CSoundDecoder* decoder) override;
  bool Close() override;
  void Play() override;
  void Stop() override;
  void Pause() override;
  void Resume() override;
  // Only streams start at a position.
  void PlayFrom(int) override {}
  int SetLoop(bool loop) override;
  bool IsPlaying() override;
  int GetCursorPosition() override;
  int GetPosition() override;

 private:
  void HaltOutput() override;
  void StartAtHeld() override;
  void Fill(uint32_t bytes);
  void StartVoice();
  // The voice answers that it plays.
  bool VoicePlays();
};
