#pragma once
// The classic LZSS of pack-archive members: a 4096-byte ring that starts filled with zero bytes,
// writing from 4078; one flag byte per eight tokens, read from its lowest bit up, 1 for a literal
// byte and 0 for a two-byte match (12-bit ring position, 4-bit length of 3 to 18 bytes).

#include <cstddef>
#include <string>

inline constexpr unsigned kLzssRingSize = 4096;
inline constexpr unsigned kLzssMaxMatch = 18;
inline constexpr unsigned kLzssMinMatch = 3;

enum LzssResult {
  kLzssDone = 0,
  kLzssEmpty = 1,      // the original size is 0: nothing was written
  kLzssTruncated = 2,  // the stored bytes ended before the original size was reached
};

// Expands `source` (sourceSize bytes) into exactly originalSize bytes at `destination`. Never reads
// past sourceSize bytes nor writes past originalSize bytes; stops as soon as originalSize bytes are
// written, even inside a match.
LzssResult LzssDecode(const unsigned char* source, size_t sourceSize, char* destination,
                      size_t originalSize);

// Compresses `size` bytes into a stream that LzssDecode expands back to them.
std::string LzssEncode(const char* data, size_t size);

// The largest output that `storedSize` bytes of a valid stream can expand to: every group of
// eight matches takes 17 stored bytes and yields 144.
size_t LzssMaxExpansion(size_t storedSize);
