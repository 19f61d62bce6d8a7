// The kernel loops in their 128-bit vector form.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include <immintrin.h>

#include "raster/blit_kernels_job.h"

#define VELMORA_KERNEL_LANES 2
namespace kernel_sse2 {
#include "raster/blit_kernels_loops.inl"
}  // namespace kernel_sse2
