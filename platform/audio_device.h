#pragma once
// The sound output device. The sound system plays its mix through it; the start-up check opens
// and closes it once to learn whether sound can be played at all. A backend installs its own;
// until then the device in force is one that cannot be opened (a program without sound).

#include <cstdint>
#include <string>

namespace platform {

// The desktop mixer's lines that the start-up check asks about.
enum MixerLineKind {
  kMixerSpeakers = 1,  // the master output
  kMixerWaveOut = 2,   // the PCM stream every program plays into
};

// One line of the desktop's mixer as it stands: its volume in the line's own range and its on
// switch, each only when the line has one.
struct MixerLineState {
  bool hasVolume = false;
  uint32_t volume = 0;
  uint32_t minimum = 0;
  uint32_t maximum = 0;
  bool hasSwitch = false;
  bool switchOn = true;
};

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
  // Reads a line of the desktop's mixer (a MixerLineKind); false when there is no mixer, no such
  // line or the read fails. A device without a desktop (the headless one) has no mixer.
  virtual bool ReadMixerLine(int kind, MixerLineState& state) { return false; }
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
