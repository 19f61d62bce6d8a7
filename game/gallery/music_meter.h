#pragma once
// The music room's spectrum of the piece playing: the bar levels of the frames at its play cursor.
// They come from how far the sound device has mixed the piece and from what it holds there, which
// no two runs share (a device starts late, mixes in blocks of its own); a run's record notes each
// reading and its replay answers the same, through a meter installed in place of the device's.

#include <array>

#include "game/gallery/spectrum.h"

class CStageSoundChannel;

using CSpectrumBars = std::array<double, kSpectrumBars>;

class IMusicMeter {
 public:
  virtual ~IMusicMeter() = default;
  // The bar levels (SpectrumBarLevels) of the kSpectrumPoints frames at the channel's play
  // cursor; of silence when the channel has no cursor or no data there.
  virtual CSpectrumBars ReadBars(CStageSoundChannel& channel) = 0;
};

// The readings of the sound device itself.
class CDeviceMusicMeter final : public IMusicMeter {
 public:
  CSpectrumBars ReadBars(CStageSoundChannel& channel) override;
};

// The meter in force: the device's until another is installed.
IMusicMeter& MusicMeter();
// Replaces the meter in force; null brings back the device's. Main thread only.
void InstallMusicMeter(IMusicMeter* meter);
