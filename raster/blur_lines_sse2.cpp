// The blur's line walkers in their 128-bit vector form.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "raster/blur_lines.h"

#define VELMORA_BLUR_LANES 4
namespace blur_sse2 {
#include "raster/blur_lines.inl"
}  // namespace blur_sse2
