#pragma once
// The fingerprint of a presented frame, the same whichever backend shows it: a run's record
// and its replay compare frames by it.

#include <cstdint>

namespace platform {

// 64-bit FNV-1a over the size and the pixels' bytes (32-bit pixels, rows packed).
uint64_t HashPicture(const uint32_t* pixels, int width, int height);

}  // namespace platform
