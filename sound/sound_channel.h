#pragma once
// CSoundChannel: one numbered channel of a channel group. It holds one sound with the script's
// own volume, pan and frequency ratio, the group's volume and mute flag, and up to three running
// tweens (volume, pan, frequency). The started flag says a play began; it stays set when a
// one-shot sound ends by itself, so a play that leaves a started channel alone does not repeat
// an effect that has finished. A channel played in step with the clock becomes the clock
// master: the frame time then follows its play position.

#include <memory>

#include "decor/core/stage_services.h"
#include "foundation/sound_volume.h"
#include "sound/sound_object.h"

class CSoundAction;
class CSoundTweenAction;
class CSoundGroup;

// Sound plays in this run: the configuration's IsUseSound is on and the device opened.
bool IsSoundEnabled();

// A pan -1..1 as hundredths of a decibel: the magnitude trunc(-2000 log10(1 - |pan|)), 10000 at
// the sides, with the pan's sign.
int PanToAttenuation(float pan);

class CSoundChannel : public CStageSoundChannel {
 public:
  CSoundChannel();
  // Unloads, which also gives up the clock master.
  ~CSoundChannel() override;
  CSoundChannel(const CSoundChannel&) = delete;
  CSoundChannel& operator=(const CSoundChannel&) = delete;

  // 0, or the sound object's load result. The held path in a static buffer is rewound without
  // reading; a streamed one is kept only while it is stopped at its start.
  int Load(const CFilePath& path, bool forceStatic);
  // Starts the sound unless the started flag is set. With sync (and IsSyncable on) the channel
  // becomes the clock master; a sound under 2000 ms cannot.
  void Play(bool sync);
  void Play() override { Play(false); }
  void PlayFrom(int ms) override { m_sound.PlayFrom(ms); }
  void Stop() override;
  void Pause() override;
  void Resume() override;
  void Unload();

  // The own volume (0..1), the group's volume (clamped to 0..1) and mute; each applies.
  void SetVolume(float volume) override;
  void SetGroupVolume(float volume);
  void SetMute(bool mute);
  void SetPan(float pan);
  // -1 without a sound, else the buffer's answer.
  int SetFrequency(float ratio);
  void SetLoop(bool loop) override { m_sound.SetLoop(loop); }
  void SetClockSync(bool sync) override { m_sound.SetClockSync(sync); }

  // Immediate actions apply at once; a tween replaces the one running in its slot.
  void RunAction(CSoundAction& action);
  // Steps the volume, pan and frequency tweens; finished ones go.
  void UpdateActions(int elapsedMs);
  bool HasVolumeAction() const { return m_tweens[0] != nullptr; }
  bool HasPanAction() const { return m_tweens[1] != nullptr; }
  bool HasFrequencyAction() const { return m_tweens[2] != nullptr; }
  int GetVolumeActionRestTime() const { return RestTime(0); }
  int GetPanActionRestTime() const { return RestTime(1); }
  int GetFrequencyActionRestTime() const { return RestTime(2); }

  const CFilePath& GetPath() const override { return m_sound.GetPath(); }
  bool IsPlaying() override { return m_sound.IsPlaying(); }
  bool IsPaused() override { return m_sound.IsPaused(); }
  int GetLength() override { return m_sound.GetLength(); }
  int GetCursorPosition() override { return m_sound.GetCursorPosition(); }
  int GetLevels(int count, uint16_t* left, uint16_t* right) override {
    return m_sound.GetLevels(count, left, right);
  }
  // A linear volume action to the target.
  void FadeVolume(float volume, unsigned timeMs) override;
  CSoundObject& GetSound() { return m_sound; }
  float GetVolume() const { return m_volume; }
  float GetGroupVolume() const { return m_groupVolume; }
  float GetPan() const { return m_pan; }
  float GetFrequency() const { return m_frequency; }
  bool IsStarted() const { return m_started; }
  bool IsMute() const { return m_mute; }
  int GetIndex() const { return m_index; }
  CSoundGroup* GetGroup() const { return m_group; }
  // The group's kind, 0 outside a group.
  int GetGroupKind() const;

  // Placed in a group under an index.
  void SetGroup(CSoundGroup* group, int index);

 private:
  void ApplyVolume();
  void BecomeClockMaster();
  void ReleaseClockMaster();
  int RestTime(int slot) const;

  float m_pan = 0.0f;
  float m_frequency = 1.0f;
  float m_groupVolume = 1.0f;
  float m_volume = 1.0f;
  bool m_started = false;
  bool m_mute = false;
  CSoundObject m_sound;
  // Volume, pan, frequency.
  std::unique_ptr<CSoundTweenAction> m_tweens[3];
  int m_index = -1;
  CSoundGroup* m_group = nullptr;
};
