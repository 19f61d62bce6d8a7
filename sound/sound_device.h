#pragma once
// The one sound device of the process, shared by every sound buffer through a use-counted
// holder; the keep-alive sound that stops idle hardware from clicking; and the system mixer's
// volume query, which has no meaning here.

#include <cstdint>

namespace platform {
class CAudioMixer;
class CAudioVoice;
}  // namespace platform

// Results of the device's creation.
enum SoundDeviceResult {
  kSoundDeviceOpened = 0,
  kSoundDeviceCannotStart = 2,  // the audio system cannot start
  kSoundDeviceMissing = 3,      // no device can be opened
};

class CSoundDevice {
 public:
  // Opens the installed audio device and keeps the result.
  CSoundDevice();
  virtual ~CSoundDevice();
  CSoundDevice(const CSoundDevice&) = delete;
  CSoundDevice& operator=(const CSoundDevice&) = delete;

  int GetResult() const { return m_result; }
  // The mixer the buffers create their voices on; null when the device did not open.
  platform::CAudioMixer* GetMixer() const { return m_mixer; }

  // Takes a use of the shared device, creating it with the first use (CreateShared).
  static CSoundDevice& Acquire();
  // Gives a use back; the last one deletes the device.
  static void Release();
  static int UseCount();
  // The shared device while a use is held, else null.
  static CSoundDevice* Shared();

 private:
  static void CreateShared();

  int m_result = kSoundDeviceMissing;
  platform::CAudioMixer* m_mixer = nullptr;
};

// A use of the shared device for the life of the object.
class CSoundDeviceUse {
 public:
  CSoundDeviceUse() : m_device(CSoundDevice::Acquire()) {}
  ~CSoundDeviceUse() { CSoundDevice::Release(); }
  CSoundDeviceUse(const CSoundDeviceUse&) = delete;
  CSoundDeviceUse& operator=(const CSoundDeviceUse&) = delete;
  CSoundDevice& Device() const { return m_device; }

 private:
  CSoundDevice& m_device;
};

// A silent one-second loop (22050 Hz, 16-bit stereo) played while the configuration's
// IsNoiseCut is on.
class CSoundKeepAlive {
 public:
  CSoundKeepAlive() = default;
  virtual ~CSoundKeepAlive();
  CSoundKeepAlive(const CSoundKeepAlive&) = delete;
  CSoundKeepAlive& operator=(const CSoundKeepAlive&) = delete;

  // Makes the silent voice on the mixer (a released one first); a refusal is a fatal
  // "Sound Error".
  void Create(platform::CAudioMixer& mixer);
  // Loops it; nothing before Create.
  void Play();
  // The voice's answer, 0 before Create.
  uint32_t Stop();
  // Stops and releases the voice; answers 1.
  int Release();
  bool IsCreated() const { return m_voice != nullptr; }
  const platform::CAudioVoice* Voice() const { return m_voice; }

 private:
  platform::CAudioMixer* m_mixer = nullptr;
  platform::CAudioVoice* m_voice = nullptr;
};

// The system mixer's speaker (kind 1) and wave-output (kind 2) lines, read from the desktop's
// mixer through the platform's sound device. A query that fails (no mixer, no such line or
// control, another kind) answers false and leaves its output alone.
class CMixerControl {
 public:
  explicit CMixerControl(int kind) : m_kind(kind) {}
  virtual ~CMixerControl() = default;
  bool GetVolume(int& percent);
  bool GetMute(int& muted);
  int GetKind() const { return m_kind; }

 private:
  int m_kind;
};

// A mixer control's value as a percent of its range, to the nearest whole percent; false for
// an empty range (minimum at or above maximum) or a value outside it.
bool MixerVolumePercent(uint32_t value, uint32_t minimum, uint32_t maximum, int& percent);
