#pragma once
// Windows bitmaps ("bmp") into a CSurface. The common forms (24-bit, and 8-bit with a full
// palette) take the direct converters; every other form a Windows bitmap may have (1, 4, 8 bits
// with a short palette, 16 and 32 bits, run-length compression, bit fields, the core header
// with fewer than 8 bits) is converted by the general converter, which writes what the system's
// own bitmap conversion writes: blue, green, red and a fourth byte of 0. Every bitmap loads
// opaque (has-alpha cleared); rows are stored bottom row first.

#include <cstddef>
#include <cstdint>

class CFilePath;
class CSurface;

// Results of LoadBmp, GetBmpSize, DecodeBmp and ReadBmpSize.
enum : int {
  kBmpOk = 0,
  kBmpUnreadable = 1,     // the file cannot be read
  kBmpTooShort = 2,       // shorter than 26 bytes
  kBmpBadSignature = 3,   // not "BM"
  kBmpNoSurfaceCore = 4,  // CSurface::Create failed (core header)
  kBmpNoSurfaceInfo = 5,  // CSurface::Create failed (info header)
  kBmpBadSize = 6,        // width or height 0 or negative (top-down rows)
  kBmpTruncated = 7,      // the headers, palette or rows end past the end of the file, or
                          // run-length data could not set the picture's pixels (255 per 2 bytes)
  kBmpTooLarge = 8,       // a size beyond IsSaneSurfaceSize
  kBmpUnsupported = 100,  // a form no Windows bitmap converter handles (JPEG or PNG payloads,
                          // unknown bit counts or compressions)
};

int LoadBmp(CSurface& surface, const CFilePath& path);
// out = {width, height} from the core or info header.
int GetBmpSize(int out[2], const CFilePath& path);

// The in-memory forms the file operations are built on.
int DecodeBmp(CSurface& surface, const unsigned char* data, std::size_t size);
int ReadBmpSize(int out[2], const unsigned char* data, std::size_t size);

// A 15-bit x RRRRR GGGGG BBBBB value as an opaque-less pixel (fourth byte 0): every 5-bit channel
// v becomes (v << 3) | (v >> 2). Shared with the TGA reader.
std::uint32_t PixelFromRgb555(unsigned value);

// Three bytes blue, green, red as a pixel with a fourth byte of 0. Shared with the TGA reader.
inline std::uint32_t PixelFromBgr(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16);
}
