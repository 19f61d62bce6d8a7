/*
 * Drives one channel's sound: the script's level changes, tweens and transport calls all end in
 * calls on the held sound object. Volume is stored in parts and recombined by ApplyVolume whenever
 * a part changes, while pan and frequency go straight to the buffer. The started flag gates Play,
 * and Stop, Pause and Unload clear it. The clock master is state shared by all channels, so a
 * channel gives it up only after checking that it holds it.
 */
#include "sound/sound_channel.h"

#include <algorithm>
#include <cmath>

#include "app/application.h"
#include "app/system_config.h"
#include "platform/audio_device.h"
#include "sound/sound_actions.h"
#include "sound/sound_errors.h"
#include "sound/sound_group.h"

namespace {

constexpr int kChannelFileId = 20523;
constexpr int kLineSyncTooShort = 179;

// Below this a volume or the rest of a pan counts as nothing (2^-23).
constexpr float kSilentFactor = 1.1920929e-7f;
constexpr int kSilentAttenuation = -10000;
// A clock master must play at least this long (ms).
constexpr int kShortestSyncMs = 2000;

}  // namespace

bool IsSoundEnabled() { return SystemConfig().IsUseSound() && platform::SoundDeviceAvailable(); }

int PanToAttenuation(float pan) {
  const float rest = 1.0f - std::fabs(pan);
  // Near the sides the rest reaches 0, where log10 has no finite value, so the magnitude is fixed
  // there. A pan of -0.5 leaves 0.5, gives trunc(602.06) = 602 and returns -602.
  const int magnitude =
      rest < kSilentFactor ? 10000 : static_cast<int>(-2000.0f * std::log10(rest));
  return pan < 0 ? -magnitude : magnitude;
}

CSoundChannel::CSoundChannel() = default;

CSoundChannel::~CSoundChannel() { Unload(); }

int CSoundChannel::GetGroupKind() const { return m_group != nullptr ? m_group->GetKind() : 0; }

void CSoundChannel::SetGroup(CSoundGroup* group, int index) {
  m_group = group;
  m_index = index;
}

void CSoundChannel::ApplyVolume() {
  const int attenuation = VolumeToAttenuation(m_volume * m_groupVolume);
  // A product at the attenuation floor mutes the buffer without touching m_mute, so a later louder
  // volume is heard again unless the script's mute is set.
  m_sound.SetMute(attenuation == kSilentAttenuation || m_mute);
  m_sound.SetVolume(attenuation);
}

void CSoundChannel::SetVolume(float volume) {
  m_volume = volume;
  ApplyVolume();
}

void CSoundChannel::SetGroupVolume(float volume) {
  m_groupVolume = std::clamp(volume, 0.0f, 1.0f);
  ApplyVolume();
}

void CSoundChannel::SetMute(bool mute) {
  m_mute = mute;
  ApplyVolume();
}

void CSoundChannel::SetPan(float pan) {
  m_pan = std::clamp(pan, -1.0f, 1.0f);
  m_sound.SetPan(PanToAttenuation(m_pan));
}

int CSoundChannel::SetFrequency(float ratio) {
  m_frequency = std::clamp(ratio, 0.0f, 1.0f);
  // The ratio is kept even when no sound is loaded. With one, 0.5 of a 44100 Hz sound asks for
  // 22050 Hz.
  if (!m_sound.IsLoaded()) return -1;
  const auto hertz =
      static_cast<uint32_t>(m_frequency * static_cast<float>(m_sound.GetSampleRate()));
  return m_sound.SetFrequency(static_cast<int>(hertz));
}

void CSoundChannel::Play(bool sync) {
  sync = sync && SystemConfig().IsSyncable();
  // SetVolume stores its value unclamped, so the range is enforced here. This and ApplyVolume run
  // before the started check, so a repeated play still refreshes the volume.
  m_volume = std::clamp(m_volume, 0.0f, 1.0f);
  ApplyVolume();
  if (m_started) return;
  m_started = true;
  if (sync) {
    if (m_sound.GetLength() < kShortestSyncMs)
      RaiseSoundError(kChannelFileId, kLineSyncTooShort, 0);
    BecomeClockMaster();
  } else {
    ReleaseClockMaster();
  }
  m_sound.Play();
}

void CSoundChannel::Stop() {
  m_sound.Stop();
  m_started = false;
  ReleaseClockMaster();
}

void CSoundChannel::Pause() {
  m_sound.Pause();
  m_started = false;
  ReleaseClockMaster();
}

void CSoundChannel::Resume() {
  m_sound.Resume();
  m_started = m_sound.IsPlaying();
}

int CSoundChannel::Load(const CFilePath& path, bool forceStatic) {
  // A kept sound is reset through the setters because its buffer still carries the old levels. The
  // group volume and mute are left as they are.
  if (path.Equals(m_sound.GetPath())) {
    if (!m_sound.IsStreamed()) {
      Stop();
      SetVolume(1.0f);
      SetPan(0.0f);
      SetFrequency(1.0f);
      return 0;
    }
    if (!m_sound.IsPlaying() && m_sound.IsAtStart()) {
      m_started = false;
      SetVolume(1.0f);
      SetPan(0.0f);
      SetFrequency(1.0f);
      return 0;
    }
  }
  Unload();
  m_volume = 1.0f;
  m_frequency = 1.0f;
  m_pan = 0.0f;
  m_started = false;
  ReleaseClockMaster();
  return m_sound.Load(path, forceStatic);
}

// The clock is given up while the sound is still loaded, because ReleaseClockMaster switches that
// sound's clock sync back on.
void CSoundChannel::Unload() {
  m_sound.Stop();
  m_started = false;
  ReleaseClockMaster();
  for (auto& tween : m_tweens) tween.reset();
  m_sound.Unload();
}

void CSoundChannel::BecomeClockMaster() {
  if (m_group == nullptr) return;
  m_sound.SetClockSync(false);
  SetClockSyncMaster(m_group->GetKind(), m_index, 0);
}

void CSoundChannel::ReleaseClockMaster() {
  int group = 0;
  int channel = 0;
  if (!GetClockSyncMaster(group, channel)) return;
  // Another channel may be the master; stopping this one must not take the clock from it.
  if (m_group == nullptr || group != m_group->GetKind() || channel != m_index) return;
  ClearClockSync();
  m_sound.SetClockSync(true);
}

void CSoundChannel::FadeVolume(float volume, unsigned timeMs) {
  CSoundVolumeAction fade(volume, false, timeMs, easing::Linear);
  RunAction(fade);
}

void CSoundChannel::RunAction(CSoundAction& action) {
  const int category = action.GetCategory();
  if (category == kCategorySoundImmediate) {
    static_cast<CSoundImmediateAction&>(action).Apply(*this);
    return;
  }
  // The three tween categories are consecutive, so subtracting the first gives a slot from 0 to 2;
  // this check keeps the index inside the array.
  if (category < kCategorySoundVolume || category > kCategorySoundFrequency) return;
  std::unique_ptr<CSoundTweenAction>& slot = m_tweens[category - kCategorySoundVolume];
  slot.reset();
  std::unique_ptr<CSoundAction> clone = action.CloneAction();
  slot.reset(static_cast<CSoundTweenAction*>(clone.release()));
  slot->Begin(*this);
  // A step of 0 ms applies the starting state at once, and a tween that reports itself finished
  // already does not occupy the slot until the next update.
  if (!slot->Step(*this, 0)) slot.reset();
}

void CSoundChannel::UpdateActions(int elapsedMs) {
  for (auto& slot : m_tweens) {
    if (slot != nullptr && !slot->Step(*this, elapsedMs)) slot.reset();
  }
}

int CSoundChannel::RestTime(int slot) const {
  return m_tweens[slot] != nullptr ? m_tweens[slot]->GetRestTime() : 0;
}
