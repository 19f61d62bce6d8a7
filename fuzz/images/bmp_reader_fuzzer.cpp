// Feeds arbitrary bytes to the BMP reader and its size query.

#include <cstddef>
#include <cstdint>

#include "raster/image_bmp.h"
#include "raster/surface.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CSurface surface;
  DecodeBmp(surface, data, size);
  int out[2];
  ReadBmpSize(out, data, size);
  return 0;
}
