// Feeds arbitrary bytes to the PNG reader and its size query. libpng rejects any chunk whose CRC
// does not match, which would hide nearly every mutation of a chunk's content, so half of the
// inputs have their chunk CRCs mended first.
//
// libpng itself is not instrumented, so what it writes through the row pointers and buffers our
// code hands it is checked here instead: a picture that decodes has the size the size query
// reads, and it stores and decodes again (through our write callbacks) to the same pixels (the
// fourth byte only where the picture has alpha; an opaque picture stores three channels).

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "raster/image_png.h"
#include "raster/surface.h"

namespace {

constexpr std::size_t kSignatureBytes = 8;

std::uint32_t ReadBigEndian(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}

// Rewrites the CRC of every complete chunk after the signature.
void MendChunkCrcs(std::vector<std::uint8_t>& png) {
  std::size_t at = kSignatureBytes;
  while (at + 12 <= png.size()) {
    const std::uint32_t length = ReadBigEndian(png.data() + at);
    if (length > png.size() - at - 12) break;
    const uLong crc = crc32(crc32(0, nullptr, 0), png.data() + at + 4, length + 4);
    for (int i = 0; i < 4; ++i)
      png[at + 8 + length + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    at += 12 + length;
  }
}

// Larger pictures are decoded but not stored again: encoding them only slows the run down.
constexpr int kMaxRoundTripPixels = 1 << 16;

bool SamePixels(const CSurface& a, const CSurface& b, std::uint32_t mask) {
  for (int y = 0; y < a.GetHeight(); ++y) {
    for (int x = 0; x < a.GetWidth(); ++x) {
      if ((a.GetRow(y)[x] ^ b.GetRow(y)[x]) & mask) return false;
    }
  }
  return true;
}

void Decode(const std::uint8_t* data, std::size_t size) {
  CSurface surface;
  const int decoded = DecodePng(surface, data, size);
  int out[2] = {0, 0};
  const int sized = ReadPngSize(out, data, size);
  if (decoded != kPngOk) return;
  if (sized != kPngOk || out[0] != surface.GetWidth() || out[1] != surface.GetHeight()) abort();
  if (surface.GetWidth() * surface.GetHeight() > kMaxRoundTripPixels) return;

  std::vector<unsigned char> stored;
  if (EncodePng(surface, stored) != kPngSaveOk) abort();
  CSurface again;
  if (DecodePng(again, stored.data(), stored.size()) != kPngOk) abort();
  if (again.GetWidth() != surface.GetWidth() || again.GetHeight() != surface.GetHeight() ||
      again.HasAlpha() != surface.HasAlpha() ||
      !SamePixels(surface, again, surface.HasAlpha() ? 0xFFFFFFFFu : 0x00FFFFFFu)) {
    abort();
  }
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
