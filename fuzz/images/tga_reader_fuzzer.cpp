// Feeds arbitrary bytes to the TGA reader and its size query.

#include <cstddef>
#include <cstdint>

#include "raster/image_tga.h"
#include "raster/surface.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CSurface surface;
  DecodeTga(surface, data, size);
  int out[2];
  ReadTgaSize(out, data, size);
  return 0;
}
