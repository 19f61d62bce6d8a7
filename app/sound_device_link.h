#pragma once
// What the application needs of the sound system, which stands above it: a use of the shared
// sound device for its whole life and for the checks of the start-up window and the diagnosis
// report, and the keep-alive sound. The sound library installs its own link when the engine's
// libraries are wired; until then the platform's device serves the uses directly, counted
// here, and there is no keep-alive.

class CSoundDeviceLink {
 public:
  virtual ~CSoundDeviceLink() = default;
  // Takes a use of the shared device (the first one creates it) and answers the device's
  // creation result: 0 when it opened.
  virtual int AcquireDevice() = 0;
  // Gives a use back; the last one closes the device.
  virtual void ReleaseDevice() = 0;
  // The keep-alive sound: made (on an opened device), looped, stopped, released.
  virtual void CreateKeepAlive() = 0;
  virtual void PlayKeepAlive() = 0;
  virtual void StopKeepAlive() = 0;
  virtual void ReleaseKeepAlive() = 0;
  // The desktop mixer's line (1 the speakers, 2 the wave output): its volume in percent and
  // whether it is muted (1) or not (0). False, with the output left alone, when it cannot be
  // read; a link without the sound library reads nothing.
  virtual bool GetMixerVolume(int kind, int& percent) { return false; }
  virtual bool GetMixerMute(int kind, int& muted) { return false; }
};

// The link in force: the one installed, else the platform's device without a keep-alive.
CSoundDeviceLink& SoundDeviceLink();
// Installs the link (not owned; null brings back the platform's device without a keep-alive)
// and answers the one it replaces (null: the platform's device was in force).
CSoundDeviceLink* SetSoundDeviceLink(CSoundDeviceLink* link);
