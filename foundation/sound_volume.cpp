#include "foundation/sound_volume.h"

#include <cmath>

namespace {

// The smallest volume that is not silence: 2^-23, the float epsilon.
constexpr float kSilentVolume = 1.1920929e-7f;
constexpr int kSilentAttenuation = -10000;

}  // namespace

int VolumeToAttenuation(float volume) {
  if (volume <= kSilentVolume) return kSilentAttenuation;
  return static_cast<int>(2000.0 * std::log10(static_cast<double>(volume)));
}
