#pragma once
// Small pictures made in code for the reader tests: a little-endian byte writer, PNG files of any
// colour type written straight through libpng, layered ("psx") pictures, and pack archives of
// pictures in a temporary folder.

#include <cstdint>
#include <string>
#include <vector>

#include "raster/geometry.h"
#include "raster/image_psx.h"
#include "tests/support/temporary_folder.h"

namespace picture_fixtures {

using Bytes = std::vector<unsigned char>;

// Appends little-endian fields.
class CByteWriter {
 public:
  CByteWriter& U8(unsigned value);
  CByteWriter& U16(unsigned value);
  CByteWriter& U32(std::uint32_t value);
  CByteWriter& I32(std::int32_t value) { return U32(static_cast<std::uint32_t>(value)); }
  CByteWriter& Text(const std::string& text);  // the characters, no NUL
  CByteWriter& Raw(const Bytes& bytes);
  CByteWriter& Zeros(std::size_t count);
  // Overwrites a 32-bit field written earlier.
  void PatchU32(std::size_t offset, std::uint32_t value);
  const Bytes& Get() const { return m_bytes; }
  std::size_t Size() const { return m_bytes.size(); }

 private:
  Bytes m_bytes;
};

// A PNG as libpng writes it. rows: the packed sample bytes of each row as PNG stores them
// (16-bit samples big-endian). palette: {r, g, b} triples for colour type 3; transparency: the
// tRNS entries.
struct SPngSpec {
  int width = 1;
  int height = 1;
  int colourType = 2;
  int bitDepth = 8;
  bool interlaced = false;
  std::vector<Bytes> rows;
  Bytes palette;
  Bytes transparency;
};
Bytes MakePng(const SPngSpec& spec);

// Sets a PNG's IHDR width and height and mends the chunk's CRC.
void PatchPngSize(Bytes& png, std::uint32_t width, std::uint32_t height);

// A small picture file in the format of the extension ("png", "bmp" or "tga") whose header
// claims 16384 x 16384 pixels: more than the engine holds, refused before any pixels are read.
Bytes TooLargePicture(const std::string& extension);

// One record of a layered picture, as the file stores it.
struct SLayerSpec {
  int kind = kPsxPictureLayer;
  std::string name;
  CIntRect rect;
  int visible = 1;
  int opacity = 255;
  int blendMode = 1;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int hasAlpha = 0;
  std::vector<std::uint32_t> pixels;
};

// The file header announcing layerCount records.
CByteWriter PsxHeader(std::uint32_t layerCount, const std::string& magic = "PSXImage",
                      std::uint32_t version = 100);
void AppendLayer(CByteWriter& out, const SLayerSpec& layer);
// A whole layered picture of the records, in file order (the bottom of the stack first).
Bytes MakePsx(const std::vector<SLayerSpec>& layers);

struct SMember {
  std::string name;
  Bytes bytes;
};

// Writes "<folder>/<archive>.dat", a version-5 pack archive holding the members (pictures that the
// engine streams stored plain, the rest compressed), and returns the OS path of the folder the
// archive stands for, "<folder>/<archive>", to which member names are appended.
std::string WritePictureArchive(const test_support::CTemporaryFolder& folder,
                                const std::string& archive, const std::vector<SMember>& members);

}  // namespace picture_fixtures
