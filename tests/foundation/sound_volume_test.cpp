// The volume scale: a linear volume to hundredths of a decibel, with silence at and below 2^-23
// and no clamping on either side.

#include "foundation/sound_volume.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(SoundVolumeTest, VolumeToAttenuation) {
  struct CCase {
    float volume;
    int attenuation;
  };
  const float kSilent = 1.1920929e-7f;
  const CCase kCases[] = {
      {1.0f, 0},
      {0.5f, -602},
      {0.01f, -4000},
      {0.0f, -10000},
      {-1.0f, -10000},
      // Silence is at the limit itself; the next volume above it is far below -10000.
      {kSilent, -10000},
      {std::nextafter(kSilent, 1.0f), -13847},
      // Above 1 the answer is a gain, not clamped here.
      {2.0f, 602},
      // Either side of steps, where the logarithm's precision decides the hundredth.
      {0.0111814998f, -3902},
      {0.0114024999f, -3885},
      {0.0520595014f, -2566},
      {0.112460501f, -1897},
      {std::nextafter(1.0f, 0.0f), 0},
      {std::nextafter(0.5f, 0.0f), -602},
      {std::nextafter(0.5f, 1.0f), -602},
      // 0.1f is a little above a tenth: the step -2000 is just below it.
      {0.1f, -1999},
      {std::nextafter(0.1f, 0.0f), -2000},
  };
  for (const CCase& c : kCases) EXPECT_EQ(VolumeToAttenuation(c.volume), c.attenuation) << c.volume;
}
