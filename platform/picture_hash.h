#pragma once
// The fingerprint of a presented frame, the same whichever backend shows it and on every build
// and processor: a run's record and its replay compare frames by it.

#include <cstdint>

namespace platform {

// The frame fingerprint: the picture's pixels read as 64-bit words (two pixels each, the first in
// the low half) spread over four independent lanes, each word taken in by a multiply-rotate step
// that is one-to-one in the word and in the lane; the lanes and the size are then folded into one
// value and mixed so that every bit of it depends on every input bit. A change of any one pixel,
// or of the size, changes the fingerprint. Plain integer arithmetic: the same value on every
// build.
uint64_t FingerprintPicture(const uint32_t* pixels, int width, int height);

// The older, slower frame hash (64-bit FNV-1a over the size and the pixels' bytes, 32-bit pixels
// rows packed), which records of the first version hold.
uint64_t HashPictureFnv1a(const uint32_t* pixels, int width, int height);

}  // namespace platform
