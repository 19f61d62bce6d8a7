#pragma once
// PNG pictures through libpng: the reader that turns every PNG colour type into the surface's
// 32-bit blue, green, red, fourth-byte pixels, the size query, and the writer.
//
// Pixels of pictures without an alpha channel get the filler byte 8 as their fourth byte. The
// has-alpha flag is set exactly for colour types 4 (grey with alpha) and 6 (RGB with alpha); a
// palette picture with a transparency chunk carries the transparency in its fourth bytes but is
// drawn opaque. 16-bit channels are reduced to 8 bits.

#include <cstddef>
#include <vector>

class CFilePath;
class CSurface;

// Results of LoadPng, GetPngSize and DecodePng.
enum : int {
  kPngOk = 0,
  kPngUnreadable = 1,    // the file cannot be read
  kPngNoReadStruct = 2,  // libpng's read structure cannot be created
  kPngNoInfoStruct = 3,  // libpng's info structure cannot be created
  kPngDamaged = 4,       // libpng refused the data: damaged or cut short
  kPngBadSignature = 5,  // the first four bytes are not a PNG signature
  kPngNoSurface = 6,     // the surface cannot be created
  kPngTooLarge = 7,      // the header gives a size beyond what the engine holds (IsSaneSurfaceSize)
};

// Results of SavePngFile and EncodePng.
enum : int {
  kPngSaveOk = 0,
  kPngSaveNoImage = 1,
  kPngSaveEmptyPath = 2,
  kPngSaveZeroSize = 3,
  kPngSaveNoPixels = 4,
  kPngSaveCannotOpen = 5,  // the file cannot be written
  kPngSaveNoWriteStruct = 6,
  kPngSaveNoInfoStruct = 7,
  kPngSaveLibraryError = 8,  // libpng failed while encoding
};

// Reads the whole file (from its folder's pack archive) and decodes it into the surface.
int LoadPng(CSurface& surface, const CFilePath& path);
// Streams only the header of the file; out = {width, height}.
int GetPngSize(int out[2], const CFilePath& path);
// How the writer packs the rows: into the smallest file (each row's filter chosen among all five,
// the strongest compression), or into a file quick to decode (rows unfiltered, the fastest
// compression): for smooth drawn pictures a file two to four times larger that decodes two to
// three times faster, with the same pixels.
enum class EPngPacking { Smallest, QuickToDecode };

// Stores the picture as a PNG file: colour type 6 when it has alpha, else colour type 2 (the
// fourth bytes dropped). The file is replaced whole or left as it was.
int SavePngFile(const CSurface* image, const CFilePath& path,
                EPngPacking packing = EPngPacking::Smallest);

// The in-memory forms the file operations are built on.
int DecodePng(CSurface& surface, const unsigned char* data, std::size_t size);
int ReadPngSize(int out[2], const unsigned char* data, std::size_t size);
int EncodePng(const CSurface& image, std::vector<unsigned char>& out,
              EPngPacking packing = EPngPacking::Smallest);
