#pragma once
// The sound output device. The sound system plays its mix through it; the start-up check opens
// and closes it once to learn whether sound can be played at all. A backend installs its own;
// until then the device in force is one that cannot be opened (a program without sound).

#include <string>

namespace platform {

class IAudioDevice {
 public:
  virtual ~IAudioDevice() = default;
  // Starts the audio system the device belongs to; false, with the reason, when it cannot
  // start (Open would fail for every device).
  virtual bool StartAudio(std::string& error) { return true; }
  // Opens the device; false, with the reason, when it cannot be opened.
  virtual bool Open(std::string& error) = 0;
  // Closes what Open opened; nothing when it is not open.
  virtual void Close() = 0;
  // The driver behind the device ("pulseaudio", "alsa", "dummy", ...); empty when none works.
  virtual std::string DriverName() const = 0;
};

// Drivers that play nothing: a device opened on one of these counts as emulated.
bool IsSilentAudioDriver(const std::string& driverName);

IAudioDevice& AudioDevice();
// Replaces the device in force; null brings back the one that cannot be opened.
void InstallAudioDevice(IAudioDevice* device);

// Whether sound plays in this run: the start-up check sets it once, before anything plays, to
// whether the device opened (false when the configuration turns sound off). While it is false
// nothing opens the device again and the sound users stay silent. False until set.
bool SoundDeviceAvailable();
void SetSoundDeviceAvailable(bool available);

}  // namespace platform
