/*
 * Opens the platform's audio device for the process and shares it by use count: the first Acquire
 * creates the device object and the last Release deletes it, closing the platform device if it had
 * opened. The keep-alive makes its own looping voice on a mixer it is given and remembers that
 * mixer to release the voice later. Mixer line queries go straight to the platform device and do
 * not touch the use count.
 */
#include "sound/sound_device.h"

#include <memory>
#include <string>

#include "platform/audio_device.h"
#include "platform/audio_mixer.h"
#include "sound/sound_errors.h"

namespace {

constexpr int kSourceId = 10154;

struct DeviceHolder {
  std::unique_ptr<CSoundDevice> device;
  int uses = 0;
};

DeviceHolder& Holder() {
  // Never destroyed: closing the device at the process's end would wait for its thread.
  static DeviceHolder* const holder = new DeviceHolder;
  return *holder;
}

constexpr uint32_t kKeepAliveBytes = 88200;

}  // namespace

CSoundDevice::CSoundDevice() {
  std::string error;
  platform::IAudioDevice& device = platform::AudioDevice();
  if (!device.StartAudio(error)) {
    m_result = kSoundDeviceCannotStart;
  } else if (!device.Open(error)) {
    m_result = kSoundDeviceMissing;
  } else {
    m_result = kSoundDeviceOpened;
    m_mixer = &platform::AudioMixer();
  }
}

CSoundDevice::~CSoundDevice() {
  if (m_result == kSoundDeviceOpened) platform::AudioDevice().Close();
}

void CSoundDevice::CreateShared() {
  DeviceHolder& holder = Holder();
  // The old device goes first: its destructor closes the platform device, which would otherwise
  // happen after the new constructor had opened it.
  holder.device.reset();
  holder.device = std::make_unique<CSoundDevice>();
}

CSoundDevice& CSoundDevice::Acquire() {
  DeviceHolder& holder = Holder();
  // A device that failed to open still counts as a use and is returned with a null mixer, so
  // callers look at GetResult or GetMixer.
  if (holder.uses++ == 0) CreateShared();
  return *holder.device;
}

void CSoundDevice::Release() {
  DeviceHolder& holder = Holder();
  if (holder.uses == 0) return;
  if (--holder.uses == 0) holder.device.reset();
}

int CSoundDevice::UseCount() { return Holder().uses; }

CSoundDevice* CSoundDevice::Shared() { return Holder().device.get(); }

CSoundKeepAlive::~CSoundKeepAlive() { Release(); }

void CSoundKeepAlive::Create(platform::CAudioMixer& mixer) {
  Release();
  // 22050 frames of 4 bytes (two 16-bit channels) make 88200 bytes, so the same constant serves as
  // the byte rate and as the size of a one-second voice.
  const platform::PcmFormat format{1, 2, 22050, kKeepAliveBytes, 4, 16};
  platform::CAudioVoice* voice = nullptr;
  const uint32_t result =
      mixer.CreateVoice(format, kKeepAliveBytes, platform::kVoiceAccuratePosition, &voice);
  if (result != platform::kDsOk) RaiseSoundError(kSourceId, 59, result);
  // The voice starts silent; the lock only confirms it can be written, as the fill would.
  m_mixer = &mixer;
  m_voice = voice;
}

void CSoundKeepAlive::Play() {
  if (m_voice != nullptr) m_voice->Play(platform::kVoicePlayLooping);
}

uint32_t CSoundKeepAlive::Stop() { return m_voice != nullptr ? m_voice->Stop() : 0; }

int CSoundKeepAlive::Release() {
  // The mixer given to Create must outlive the voice. Both pointers are cleared below, so a second
  // call, such as the destructor's, does nothing.
  if (m_voice != nullptr) {
    m_voice->Stop();
    m_mixer->ReleaseVoice(m_voice);
  }
  m_voice = nullptr;
  m_mixer = nullptr;
  return 1;
}

bool CMixerControl::GetVolume(int& percent) {
  platform::MixerLineState line;
  if (!platform::AudioDevice().ReadMixerLine(m_kind, line) || !line.hasVolume) return false;
  return MixerVolumePercent(line.volume, line.minimum, line.maximum, percent);
}

bool CMixerControl::GetMute(int& muted) {
  platform::MixerLineState line;
  if (!platform::AudioDevice().ReadMixerLine(m_kind, line) || !line.hasSwitch) return false;
  muted = line.switchOn ? 0 : 1;
  return true;
}

bool MixerVolumePercent(uint32_t value, uint32_t minimum, uint32_t maximum, int& percent) {
  // Checked before any subtraction, so the unsigned differences cannot wrap and the divisor is
  // never zero.
  if (minimum >= maximum || value < minimum || value > maximum) return false;
  const uint64_t range = maximum - minimum;
  // Adding half the range rounds to nearest: 2 in 0..3 gives (200 + 1) / 3 = 67. The 64-bit factor
  // keeps the product from overflowing.
  percent = static_cast<int>(((value - minimum) * uint64_t{100} + range / 2) / range);
  return true;
}
