#include "game/gallery/music_meter.h"

#include <cstdint>

#include "decor/core/stage_services.h"

namespace {

IMusicMeter* g_meter = nullptr;

}  // namespace

CSpectrumBars CDeviceMusicMeter::ReadBars(CStageSoundChannel& channel) {
  // Without a cursor (the piece has ended) or data at it, the bars fall.
  std::array<std::uint16_t, kSpectrumPoints> left{};
  std::array<std::uint16_t, kSpectrumPoints> right{};
  if (channel.GetLevels(kSpectrumPoints, left.data(), right.data()) != 0) {
    left.fill(0);
    right.fill(0);
  }
  return SpectrumBarLevels(left, right);
}

IMusicMeter& MusicMeter() {
  static CDeviceMusicMeter device;
  return g_meter != nullptr ? *g_meter : device;
}

void InstallMusicMeter(IMusicMeter* meter) { g_meter = meter; }
