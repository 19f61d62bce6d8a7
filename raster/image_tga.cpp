/*
 * Decodes uncompressed TGA data held in memory into a CSurface, or reads just its size. Both paths
 * begin with ParseTgaHeader, which fills an STgaHeader that the later checks and loops read
 * without changing. DecodeTga then checks the format, the size and the length of the data, creates
 * the surface, and runs ConvertRows with a per-pixel converter picked by image type and depth. The
 * functions that take a path hand these in-memory ones to LoadPictureFile and ReadPictureFileSize.
 */
#include "raster/image_tga.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "raster/image_bmp.h"
#include "raster/surface.h"

namespace {

constexpr std::size_t kHeaderBytes = 18;

// Image types.
constexpr int kTypeNoImage = 0;
constexpr int kTypeColourMapped = 1;
constexpr int kTypeTrueColour = 2;
constexpr int kTypeGrey = 3;

// Low byte first: the bytes 0x40 0x01 give 0x0140, a width of 320.
unsigned ReadTgaU16(const unsigned char* p) { return p[0] | (p[1] << 8); }

// The header's fields, and where the colour map and the pixels start: right after the image-ID
// field and, when the file has a colour map, after the map.
struct STgaHeader {
  int imageType = 0;
  int depth = 0;
  int width = 0;
  int height = 0;
  bool hasColourMap = false;
  unsigned mapFirst = 0;
  unsigned mapLength = 0;
  int mapEntryBits = 0;
  std::size_t mapOffset = 0;
  std::size_t pixelOffset = 0;

  // Rounds up to whole bytes, so 15-bit and 16-bit entries both take 2 bytes, 24-bit ones 3 and
  // 32-bit ones 4.
  std::size_t MapEntryBytes() const { return (mapEntryBits + 7) / 8; }
  std::size_t RowBytes() const { return static_cast<std::size_t>(width) * depth / 8; }
};

int ParseTgaHeader(const unsigned char* data, std::size_t size, STgaHeader& out) {
  if (size < kHeaderBytes) return kTgaTooShort;
  out.hasColourMap = data[1] == 1;
  out.imageType = data[2];
  out.mapFirst = ReadTgaU16(data + 3);
  out.mapLength = ReadTgaU16(data + 5);
  out.mapEntryBits = data[7];
  out.width = static_cast<int>(ReadTgaU16(data + 12));
  out.height = static_cast<int>(ReadTgaU16(data + 14));
  out.depth = data[16];
  out.mapOffset = kHeaderBytes + data[0];
  // The map is skipped whatever the image type: a true-colour file with no ID field and a map of
  // 256 entries of 24 bits has its pixels at 18 + 768 = 786.
  out.pixelOffset = out.mapOffset + (out.hasColourMap ? out.mapLength * out.MapEntryBytes() : 0);
  return kTgaOk;
}

// Codes 100 to 104 and 200: whether this reader converts the picture at all.
int CheckFormat(const STgaHeader& header) {
  switch (header.imageType) {
    case kTypeNoImage: return kTgaNoImage;
    case kTypeColourMapped:
      if (header.depth != 8) return kTgaBadMappedDepth;
      if (!header.hasColourMap) return kTgaBadColourMap;
      switch (header.mapEntryBits) {
        case 15:
        case 16:
        case 24:
        case 32: return kTgaOk;
        default: return kTgaBadColourMap;
      }
    case kTypeTrueColour:
      return header.depth == 16 || header.depth == 24 || header.depth == 32 ? kTgaOk
                                                                            : kTgaBadTrueDepth;
    case kTypeGrey: return header.depth == 8 ? kTgaOk : kTgaBadGreyDepth;
    default: return kTgaUnsupportedType;
  }
}

// The map ends where the pixels start, so the first test covers the map too. It has to come first:
// the subtraction is unsigned and would wrap round for an offset beyond the size.
bool DataFits(const STgaHeader& header, std::size_t size) {
  const std::uint64_t pixelBytes = static_cast<std::uint64_t>(header.RowBytes()) * header.height;
  return header.pixelOffset <= size && pixelBytes <= size - header.pixelOffset;
}

// One colour-map entry or 16-bit pixel as a pixel with fourth byte 0.
std::uint32_t PixelFromEntry(const unsigned char* p, std::size_t bytes) {
  return bytes == 2 ? PixelFromRgb555(ReadTgaU16(p)) : PixelFromBgr(p);
}

void ReadColourMap(const STgaHeader& header, const unsigned char* data,
                   std::uint32_t (&table)[256]) {
  // Indices the map does not define read as pixel 0. Entries that would land past index 255 are
  // dropped: with mapFirst 250 and 20 entries, only the first six are stored.
  std::fill(std::begin(table), std::end(table), 0u);
  const std::size_t entryBytes = header.MapEntryBytes();
  for (unsigned i = 0; i < header.mapLength && header.mapFirst + i < 256; ++i) {
    table[header.mapFirst + i] =
        PixelFromEntry(data + header.mapOffset + i * entryBytes, entryBytes);
  }
}

// Converts every pixel; the last row of the file's data becomes the top row of the surface.
template <typename PixelOf>
void ConvertRows(CSurface& surface, const STgaHeader& header, const unsigned char* data,
                 PixelOf pixelOf) {
  const std::size_t rowBytes = header.RowBytes();
  const std::size_t pixelBytes = header.depth / 8;
  for (int row = 0; row < header.height; ++row) {
    const unsigned char* in = data + header.pixelOffset + row * rowBytes;
    std::uint32_t* out = surface.GetRow(header.height - 1 - row);
    for (int x = 0; x < header.width; ++x) out[x] = pixelOf(in + x * pixelBytes);
  }
}

// An empty picture is a bad size; one beyond what the engine holds, too large.
int CheckSize(const STgaHeader& header) {
  if (header.width < 1 || header.height < 1) return kTgaBadSize;
  return IsSaneSurfaceSize(header.width, header.height) ? kTgaOk : kTgaTooLarge;
}

}  // namespace

// The format is not checked here, so a picture that DecodeTga rejects for its type or depth can
// still report its size. On failure out keeps its old values.
int ReadTgaSize(int out[2], const unsigned char* data, std::size_t size) {
  STgaHeader header;
  if (const int result = ParseTgaHeader(data, size, header); result != kTgaOk) return result;
  if (const int result = CheckSize(header); result != kTgaOk) return result;
  out[0] = header.width;
  out[1] = header.height;
  return kTgaOk;
}

int DecodeTga(CSurface& surface, const unsigned char* data, std::size_t size) {
  STgaHeader header;
  if (const int result = ParseTgaHeader(data, size, header); result != kTgaOk) return result;
  if (const int result = CheckFormat(header); result != kTgaOk) return result;
  if (const int result = CheckSize(header); result != kTgaOk) return result;
  // ReadColourMap and ConvertRows do no range checks of their own, so this must pass before they
  // run. Testing ahead of Create also leaves the surface untouched when the data is cut short.
  if (!DataFits(header, size)) return kTgaTruncated;
  if (surface.Create(header.width, header.height) != CSurface::kOk) return kTgaNoSurface;

  surface.SetHasAlpha(false);
  if (header.imageType == kTypeColourMapped) {
    std::uint32_t table[256];
    ReadColourMap(header, data, table);
    // The table has an entry for each value of a byte, so an index needs no check.
    ConvertRows(surface, header, data, [&](const unsigned char* p) { return table[*p]; });
  } else if (header.imageType == kTypeGrey) {
    // Copies the grey value into B, G and R: 0x80 becomes 0x808080.
    ConvertRows(surface, header, data, [](const unsigned char* p) { return *p * 0x010101u; });
  } else if (header.depth == 16) {
    ConvertRows(surface, header, data,
                [](const unsigned char* p) { return PixelFromRgb555(ReadTgaU16(p)); });
  } else if (header.depth == 24) {
    ConvertRows(surface, header, data, PixelFromBgr);
  } else {
    ConvertRows(surface, header, data, [](const unsigned char* p) {
      // The alpha byte is merged in separately because PixelFromBgr leaves the fourth byte 0.
      return PixelFromBgr(p) | (static_cast<std::uint32_t>(p[3]) << 24);
    });
    surface.SetHasAlpha(true);
  }
  return kTgaOk;
}

int LoadTga(CSurface& surface, const CFilePath& path) {
  return LoadPictureFile(surface, path, DecodeTga, kTgaUnreadable);
}

int GetTgaSize(int out[2], const CFilePath& path) {
  return ReadPictureFileSize(out, path, ReadTgaSize, kTgaUnreadable);
}
