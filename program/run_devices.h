#pragma once
// The pointer and the sound device as a recorded run read them. The recording notes where the
// run read the pointer, what the sound device answered it and what the music room's meter read of
// the piece playing; the replay answers the same, whatever the replaying machine's pointer and
// sound device do, so that its frames depend on the record alone.
//
// The pointer is read once a frame: every reading in a frame answers the first one's point,
// which the record keeps (a line only when it moved), relative to the main window's client area
// (so that a replay's window elsewhere on the screen reads it alike). A record without pointer
// readings replays on the platform's pointer, one without sound answers or music readings on the
// replay's device.

#include <cstddef>
#include <string>

#include "game/gallery/music_meter.h"
#include "platform/audio_device.h"
#include "platform/window.h"
#include "program/run_record.h"
#include "sound/sound_buffer.h"

// Stands in for the platform's pointer (platform::SetPointerReader) while it lives.
class CRecordedPointerReader {
 public:
  // Notes the readings into the record, or (replay) answers them from it; `frame` is the run's
  // frame, 0 before the first.
  CRecordedPointerReader(CRunRecord& record, const int& frame, bool replay);
  ~CRecordedPointerReader();
  CRecordedPointerReader(const CRecordedPointerReader&) = delete;
  CRecordedPointerReader& operator=(const CRecordedPointerReader&) = delete;

  bool Read(int& x, int& y);

 private:
  CRunRecord& m_record;
  const int& m_frame;
  const bool m_replay;
  platform::PointerReader m_kept;
  // The point of the current frame (recording), or of the last recorded frame reached (replay).
  CRecordedPointer m_current;
  bool m_held = false;
  size_t m_next = 0;
};

// Notes each answer of the device in force into the record.
class CRecordingSoundDevice final : public platform::IAudioDevice {
 public:
  CRecordingSoundDevice(platform::IAudioDevice& base, CRecordedSound& sound)
      : m_base(base), m_sound(sound) {}
  bool StartAudio(std::string& error) override;
  bool Open(std::string& error) override;
  void Close() override { m_base.Close(); }
  std::string DriverName() const override { return m_base.DriverName(); }
  bool ReadMixerLine(int kind, platform::MixerLineState& state) override;

 private:
  platform::IAudioDevice& m_base;
  CRecordedSound& m_sound;
};

// Answers as the recorded run's device did; the device in force plays the sound where the
// recorded one opened and it can, and is left closed where the recorded one did not open. Past
// the recorded answers, the device in force answers.
class CReplaySoundDevice final : public platform::IAudioDevice {
 public:
  CReplaySoundDevice(platform::IAudioDevice& base, const CRecordedSound& sound)
      : m_base(base), m_sound(sound) {}
  bool StartAudio(std::string& error) override;
  bool Open(std::string& error) override;
  void Close() override;
  std::string DriverName() const override { return m_base.DriverName(); }
  bool ReadMixerLine(int kind, platform::MixerLineState& state) override;

 private:
  platform::IAudioDevice& m_base;
  const CRecordedSound& m_sound;
  size_t m_nextStart = 0;
  size_t m_nextOpen = 0;
  size_t m_nextMixerLine = 0;
  bool m_baseOpen = false;
};

// Notes each reading of the meter in force into the record.
class CRecordingMusicMeter final : public IMusicMeter {
 public:
  CRecordingMusicMeter(IMusicMeter& base, CRecordedMusic& music) : m_base(base), m_music(music) {}
  CSpectrumBars ReadBars(CStageSoundChannel& channel) override;

 private:
  IMusicMeter& m_base;
  CRecordedMusic& m_music;
};

// Answers the recorded readings in order; past them, the meter in force reads.
class CReplayMusicMeter final : public IMusicMeter {
 public:
  CReplayMusicMeter(IMusicMeter& base, const CRecordedMusic& music) : m_base(base), m_music(music) {}
  CSpectrumBars ReadBars(CStageSoundChannel& channel) override;

 private:
  IMusicMeter& m_base;
  const CRecordedMusic& m_music;
  size_t m_nextBars = 0;
};

// Stands in for the sound device's played positions (SetPlayedPositionReader) while it lives:
// notes each into the record, or (replay) answers them from it in order; past the recorded ones,
// the device's.
class CRecordedPlayedPositions {
 public:
  CRecordedPlayedPositions(CRecordedSound& sound, bool replay);
  ~CRecordedPlayedPositions();
  CRecordedPlayedPositions(const CRecordedPlayedPositions&) = delete;
  CRecordedPlayedPositions& operator=(const CRecordedPlayedPositions&) = delete;

 private:
  int Read(int played);

  CRecordedSound& m_sound;
  const bool m_replay;
  PlayedPositionReader m_kept;
  size_t m_next = 0;
};
