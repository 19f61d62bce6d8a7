// The kernel loops in their 256-bit vector form.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include <immintrin.h>

#include "raster/blit_kernels_job.h"

// Every function below is compiled for AVX2 (as if each carried target("avx2")); ChooseKernelForm
// calls them only when the processor probe reports AVX2.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC target("avx2")
#endif
#define VELMORA_KERNEL_LANES 4
namespace kernel_avx2 {
#include "raster/blit_kernels_loops.inl"
}  // namespace kernel_avx2

#if defined(__clang__)
#pragma clang attribute pop
#endif
