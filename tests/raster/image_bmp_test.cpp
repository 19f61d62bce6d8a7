// The BMP reader: the direct converters, the general converter's forms, and the refusals of
// files whose sizes or data do not hold together.

#include <gtest/gtest.h>

#include <vector>

#include "picture_fixtures.h"
#include "raster/image_bmp.h"
#include "raster/surface.h"

namespace {

using picture_fixtures::Bytes;
using picture_fixtures::CByteWriter;

// A bitmap file: the 14-byte file header, then a core (12-byte) or info (40-byte) header, the
// palette (3- or 4-byte entries as given), optional bit-field masks, and the pixel bytes as
// given (rows bottom first, already padded).
struct SBmpSpec {
  bool core = false;
  int width = 1;
  int height = 1;
  int bitCount = 24;
  int compression = 0;
  int coloursUsed = 0;
  Bytes palette;
  std::vector<std::uint32_t> masks;
  Bytes pixels;
};

Bytes MakeBmp(const SBmpSpec& spec) {
  CByteWriter out;
  const std::uint32_t headerSize = spec.core ? 12 : 40;
  const std::uint32_t pixelOffset = 14 + headerSize + spec.palette.size() + spec.masks.size() * 4;
  out.U16(0x4D42).U32(pixelOffset + spec.pixels.size()).U32(0).U32(pixelOffset).U32(headerSize);
  if (spec.core) {
    out.U16(spec.width).U16(spec.height).U16(1).U16(spec.bitCount);
  } else {
    out.I32(spec.width).I32(spec.height).U16(1).U16(spec.bitCount).U32(spec.compression);
    out.U32(spec.pixels.size()).U32(2835).U32(2835).U32(spec.coloursUsed).U32(0);
  }
  if (spec.masks.empty()) out.Raw(spec.palette);
  for (std::uint32_t mask : spec.masks) out.U32(mask);
  if (!spec.masks.empty()) out.Raw(spec.palette);
  out.Raw(spec.pixels);
  return out.Get();
}

// 256 four-byte entries whose entry i is (blue i, green 2i, red 3i, reserved 0x80 + i).
Bytes InfoPalette(int entries) {
  Bytes palette;
  for (int i = 0; i < entries; ++i)
    palette.insert(palette.end(), {Bytes::value_type(i), Bytes::value_type(2 * i),
                                   Bytes::value_type(3 * i), Bytes::value_type(0x80 + i)});
  return palette;
}

std::vector<std::uint32_t> DecodeBmpPixels(const Bytes& bmp, int expectedResult = kBmpOk) {
  CSurface surface;
  surface.SetHasAlpha(true);
  EXPECT_EQ(DecodeBmp(surface, bmp.data(), bmp.size()), expectedResult);
  if (expectedResult != kBmpOk) return {};
  EXPECT_FALSE(surface.HasAlpha());
  return {surface.GetPixels(), surface.GetPixels() + surface.GetWidth() * surface.GetHeight()};
}

// Every form gives top-down pixels from bottom-first rows; the fourth byte is 0 but for the 8-bit
// info converter (the palette's reserved byte) and the 24-bit one (0xFF: opaque).
TEST(BmpReader, EveryFormDecodesToTopDownPixels) {
  struct Case {
    const char* what;
    SBmpSpec spec;
    std::vector<std::uint32_t> pixels;
  };
  const Case cases[] = {
      // Rows of a 3-pixel 24-bit bitmap are 12 bytes: 9 data bytes and 3 padding bytes.
      {"24-bit",
       {false, 3, 2, 24, 0, 0, {}, {}, {1,  2,  3,  4,  5,  6,  7,  8,  9,  0xEE, 0xEE, 0xEE,
                                        10, 11, 12, 13, 14, 15, 16, 17, 18, 0xEE, 0xEE, 0xEE}},
       {0xFF0C0B0Au, 0xFF0F0E0Du, 0xFF121110u, 0xFF030201u, 0xFF060504u, 0xFF090807u}},
      {"24-bit core", {true, 1, 1, 24, 0, 0, {}, {}, {0xAA, 0xBB, 0xCC, 0}}, {0xFFCCBBAAu}},
      {"8-bit info",
       {false, 2, 1, 8, 0, 0, InfoPalette(256), {}, {5, 200, 0, 0}},
       {0x850F0A05u, 0x485890C8u}},
      {"8-bit core",
       {true, 2, 1, 8, 0, 0, Bytes(768, 0x33), {}, {0, 255, 0, 0}},
       {0x333333u, 0x333333u}},
      {"8-bit short palette",
       {false, 2, 1, 8, 0, 2, InfoPalette(2), {}, {1, 7, 0, 0}},
       {0x030201u, 0}},
      {"4-bit",
       {false, 3, 1, 4, 0, 0, InfoPalette(16), {}, {0x1F, 0x20, 0, 0}},
       {0x030201u, 0x2D1E0Fu, 0x060402u}},
      {"1-bit core",
       {true, 9, 1, 1, 0, 0, {0, 0, 0, 0xFF, 0xFF, 0xFF}, {}, {0b10000001, 0b10000000, 0, 0}},
       {0xFFFFFFu, 0, 0, 0, 0, 0, 0, 0xFFFFFFu, 0xFFFFFFu}},
      {"16-bit 555",
       {false, 2, 1, 16, 0, 0, {}, {}, {0xFF, 0x7F, 0x21, 0x04}},
       {0xFFFFFFu, 0x080808u}},
      {"16-bit 565 bit fields",
       {false, 1, 1, 16, 3, 0, {}, {0xF800, 0x07E0, 0x001F}, {0xE0, 0x07, 0, 0}},
       {0x00FF00u}},
      // The alpha of a 32-bit bitmap is dropped, as the system's conversion drops it.
      {"32-bit", {false, 1, 1, 32, 0, 0, {}, {}, {0x11, 0x22, 0x33, 0x44}}, {0x332211u}},
      {"32-bit bit fields",
       {false, 1, 1, 32, 3, 0, {}, {0x000000FF, 0x0000FF00, 0x00FF0000}, {0x11, 0x22, 0x33, 0x44}},
       {0x112233u}},
      // Runs: 3 x index 1, end of line; 2 indices given as they are (padded); end of bitmap.
      {"RLE8",
       {false, 4, 2, 8, 1, 2, InfoPalette(2), {}, {3, 1, 0, 0, 0, 3, 1, 0, 1, 0, 0, 1}},
       {0x030201u, 0, 0x030201u, 0, 0x030201u, 0x030201u, 0x030201u, 0}},
      // Delta moves right and up; pixels the runs never reach stay 0.
      {"RLE8 delta",
       {false, 3, 2, 8, 1, 2, InfoPalette(2), {}, {0, 2, 1, 1, 1, 1, 0, 1}},
       {0, 0x030201u, 0, 0, 0, 0}},
      {"RLE4",
       {false, 4, 1, 4, 2, 3, InfoPalette(3), {}, {3, 0x12, 0, 3, 0x20, 0, 0, 1}},
       {0x030201u, 0x060402u, 0x030201u, 0x060402u}},
      // As large as its data can reach: one run of 255 pixels.
      {"RLE8 at its bound",
       {false, 255, 1, 8, 1, 2, InfoPalette(2), {}, {255, 1}},
       std::vector<std::uint32_t>(255, 0x030201u)},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeBmpPixels(MakeBmp(c.spec)), c.pixels) << c.what;
}

// Files whose sizes or data do not hold together are refused with a code before anything is
// allocated; a top-down (negative height) bitmap is a load error, not the end of the program.
TEST(BmpReader, RefusesInconsistentFiles) {
  const SBmpSpec good{false, 2, 2, 24, 0, 0, {}, {}, Bytes(16, 0x40)};
  auto with = [&](auto change) {
    SBmpSpec spec = good;
    change(spec);
    return MakeBmp(spec);
  };
  const Bytes goodFile = MakeBmp(good);
  Bytes badSignature = goodFile;
  badSignature[1] = 'A';
  const Bytes shortRows(goodFile.begin(),
                        goodFile.begin() + static_cast<std::ptrdiff_t>(goodFile.size() - 1));
  Bytes pixelsPastEnd = goodFile;
  pixelsPastEnd[10] = 0xF0;
  struct Case {
    const char* what;
    Bytes data;
    int expected;
  };
  const Case cases[] = {
      {"25 bytes", Bytes(goodFile.begin(), goodFile.begin() + 25), kBmpTooShort},
      {"bad signature", badSignature, kBmpBadSignature},
      {"top-down", with([](SBmpSpec& s) { s.height = -2; }), kBmpBadSize},
      {"zero width", with([](SBmpSpec& s) { s.width = 0; }), kBmpBadSize},
      {"zero height core", with([](SBmpSpec& s) {
         s.core = true;
         s.height = 0;
       }),
       kBmpBadSize},
      {"huge", with([](SBmpSpec& s) {
         s.width = 100000;
         s.height = 100000;
       }),
       kBmpTooLarge},
      {"rows cut short", shortRows, kBmpTruncated},
      {"pixel offset past the end", pixelsPastEnd, kBmpTruncated},
      {"big rows in a small file", with([](SBmpSpec& s) {
         s.width = 4000;
         s.height = 4000;
       }),
       kBmpTruncated},
      {"palette cut short", with([](SBmpSpec& s) {
         s.bitCount = 8;
         s.palette = InfoPalette(10);
         s.pixels = {};
       }),
       kBmpTruncated},
      {"JPEG payload", with([](SBmpSpec& s) { s.compression = 4; }), kBmpUnsupported},
      {"2 bits", with([](SBmpSpec& s) { s.bitCount = 2; }), kBmpUnsupported},
      {"RLE8 on 24 bits", with([](SBmpSpec& s) { s.compression = 1; }), kBmpUnsupported},
      // A 2-byte run sets at most 255 pixels: a picture larger than its runs can reach is refused
      // before its pixels are allocated (the first is a 66-byte file declaring 16384 x 4096).
      {"RLE8 bomb",
       MakeBmp({false, 16384, 4096, 8, 1, 1, InfoPalette(1), {}, {255, 0, 255, 0, 0, 0, 0, 1}}),
       kBmpTruncated},
      {"RLE4 bomb", MakeBmp({false, 16384, 4096, 4, 2, 1, InfoPalette(1), {}, {255, 0, 0, 1}}),
       kBmpTruncated},
      {"RLE8 one pixel beyond its runs",
       MakeBmp({false, 256, 2, 8, 1, 1, InfoPalette(1), {}, {255, 0, 0, 1}}), kBmpTruncated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DecodeBmpPixels(c.data, c.expected);
  }
}

// The size reader takes the size from either header and refuses what the loader refuses.
TEST(BmpReader, SizeReaderUsesEitherHeader) {
  struct Case {
    const char* what;
    SBmpSpec spec;
    int expected;
    int width;
    int height;
  };
  const Case cases[] = {
      {"info", {false, 640, 480, 24, 0, 0, {}, {}, {}}, kBmpOk, 640, 480},
      {"core", {true, 33, 7, 8, 0, 0, {}, {}, {}}, kBmpOk, 33, 7},
      {"top-down", {false, 4, -4, 24, 0, 0, {}, {}, {}}, kBmpBadSize, 0, 0},
  };
  for (const Case& c : cases) {
    const Bytes bmp = MakeBmp(c.spec);
    int size[2] = {0, 0};
    EXPECT_EQ(ReadBmpSize(size, bmp.data(), bmp.size()), c.expected) << c.what;
    if (c.expected == kBmpOk) {
      EXPECT_EQ(size[0], c.width) << c.what;
      EXPECT_EQ(size[1], c.height) << c.what;
    }
  }
}

}  // namespace
