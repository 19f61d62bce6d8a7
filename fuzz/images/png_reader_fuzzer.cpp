// Feeds arbitrary bytes to the PNG reader and its size query. libpng rejects any chunk whose CRC
// does not match, which would hide nearly every mutation of a chunk's content, so half of the
// inputs have their chunk CRCs mended first.

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "raster/image_png.h"
#include "raster/surface.h"

namespace {

constexpr std::size_t kSignatureBytes = 8;

std::uint32_t ReadBigEndian(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Rewrites the CRC of every complete chunk after the signature.
void MendChunkCrcs(std::vector<std::uint8_t>& png) {
  std::size_t at = kSignatureBytes;
  while (at + 12 <= png.size()) {
    const std::uint32_t length = ReadBigEndian(png.data() + at);
    if (length > png.size() - at - 12) break;
    const uLong crc = crc32(crc32(0, nullptr, 0), png.data() + at + 4, length + 4);
    for (int i = 0; i < 4; ++i) png[at + 8 + length + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    at += 12 + length;
  }
}

void Decode(const std::uint8_t* data, std::size_t size) {
  CSurface surface;
  DecodePng(surface, data, size);
  int out[2];
  ReadPngSize(out, data, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0 && data[0] % 2 == 0) {
    Decode(data, size);
    return 0;
  }
  // The first byte chooses mending; it is also the first signature byte, so put it back.
  std::vector<std::uint8_t> mended(data, data + size);
  if (!mended.empty()) mended[0] = 0x89;
  MendChunkCrcs(mended);
  Decode(mended.data(), mended.size());
  return 0;
}
