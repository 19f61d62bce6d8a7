// The blur's line walkers in their 256-bit vector form.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include <immintrin.h>

#include "raster/blur_lines.h"

// Every function below is compiled for AVX2 (as if each carried target("avx2")); the blur calls
// them only when ChooseKernelForm answers the 256-bit form.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC target("avx2")
#endif
#define VELMORA_BLUR_LANES 8
namespace blur_avx2 {
#include "raster/blur_lines.inl"
}  // namespace blur_avx2

#if defined(__clang__)
#pragma clang attribute pop
#endif
