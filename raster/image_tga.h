#pragma once
// Truevision TGA pictures ("tga") into a CSurface: uncompressed colour-mapped (8-bit indices),
// true-colour (16, 24, 32 bits) and grey (8 bits). Rows are always taken bottom row first. Only
// 32-bit pictures carry alpha (has-alpha set, the bytes copied as they are); every other one
// loads opaque with a fourth byte of 0.

#include <cstddef>

class CFilePath;
class CSurface;

// Results of LoadTga, GetTgaSize, DecodeTga and ReadTgaSize.
enum : int {
  kTgaOk = 0,
  kTgaUnreadable = 1,         // the file cannot be read
  kTgaNoSurface = 2,          // CSurface::Create failed
  kTgaTooShort = 3,           // shorter than the 18-byte header
  kTgaBadSize = 4,            // width or height 0
  kTgaTruncated = 5,          // the colour map or the pixels end past the end of the file
  kTgaTooLarge = 6,           // a size beyond IsSaneSurfaceSize
  kTgaNoImage = 100,          // image type 0
  kTgaBadMappedDepth = 101,   // colour-mapped with a depth other than 8
  kTgaBadTrueDepth = 102,     // true-colour with a depth other than 16, 24 or 32
  kTgaBadGreyDepth = 103,     // grey with a depth other than 8
  kTgaBadColourMap = 104,     // colour-mapped without a map, or with map entries of another size
                              // than 15, 16, 24 or 32 bits
  kTgaUnsupportedType = 200,  // any other image type, the run-length ones included
};

int LoadTga(CSurface& surface, const CFilePath& path);
// out = {width, height} from the header.
int GetTgaSize(int out[2], const CFilePath& path);

// The in-memory forms the file operations are built on.
int DecodeTga(CSurface& surface, const unsigned char* data, std::size_t size);
int ReadTgaSize(int out[2], const unsigned char* data, std::size_t size);
