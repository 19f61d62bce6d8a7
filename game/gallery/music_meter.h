#pragma once
// What the music room shows of the piece playing: its play cursor (milliseconds within the pass)
// and the spectrum's bar levels of the frames at the cursor. Both come from how far the sound
// device has mixed the piece, which no two runs share (a device starts late, mixes in blocks of
// its own); a run's record notes each reading and its replay answers the same, through a meter
// installed in place of the device's.

#include <array>

#include "game/gallery/spectrum.h"

class CStageSoundChannel;

using CSpectrumBars = std::array<double, kSpectrumBars>;

class IMusicMeter {
 public:
  virtual ~IMusicMeter() = default;
  // The channel's play cursor in milliseconds within the pass.
  virtual int ReadPosition(CStageSoundChannel& channel) = 0;
  // The bar levels (SpectrumBarLevels) of the kSpectrumPoints frames at the channel's play
  // cursor; of silence when the channel has no cursor or no data there.
  virtual CSpectrumBars ReadBars(CStageSoundChannel& channel) = 0;
};

// The readings of the sound device itself.
class CDeviceMusicMeter final : public IMusicMeter {
 public:
  int ReadPosition(CStageSoundChannel& channel) override;
  CSpectrumBars ReadBars(CStageSoundChannel& channel) override;
};

// The meter in force: the device's until another is installed.
IMusicMeter& MusicMeter();
// Replaces the meter in force; null brings back the device's. Main thread only.
void InstallMusicMeter(IMusicMeter* meter);
