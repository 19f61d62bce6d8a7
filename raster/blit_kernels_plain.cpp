// The kernel loops in their plain form, one pixel at a time.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "raster/blit_kernels_job.h"

#define VELMORA_KERNEL_LANES 0
namespace kernel_plain {
#include "raster/blit_kernels_loops.inl"
}  // namespace kernel_plain
