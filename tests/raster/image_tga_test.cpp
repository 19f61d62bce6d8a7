// The TGA reader: each image type and depth, the image-ID field and colour map skipped to reach
// the pixels, and the refusals.

#include <gtest/gtest.h>

#include <vector>

#include "picture_fixtures.h"
#include "raster/image_tga.h"
#include "raster/surface.h"

namespace {

using picture_fixtures::Bytes;
using picture_fixtures::CByteWriter;

// A TGA file: the 18-byte header, the image-ID field, the colour map and the pixel bytes (rows
// bottom first) as given.
struct STgaSpec {
  int imageType = 2;
  int depth = 24;
  int width = 1;
  int height = 1;
  Bytes id;
  int mapEntryBits = 0;  // 0: no colour map
  int mapFirst = 0;
  Bytes map;
  Bytes pixels;
};

Bytes MakeTga(const STgaSpec& spec) {
  CByteWriter out;
  const unsigned mapLength =
      spec.mapEntryBits == 0 ? 0 : spec.map.size() / ((spec.mapEntryBits + 7) / 8);
  out.U8(spec.id.size()).U8(spec.mapEntryBits != 0 ? 1 : 0).U8(spec.imageType);
  out.U16(spec.mapFirst).U16(mapLength).U8(spec.mapEntryBits);
  out.U16(0).U16(0).U16(spec.width).U16(spec.height).U8(spec.depth).U8(0);
  out.Raw(spec.id).Raw(spec.map).Raw(spec.pixels);
  return out.Get();
}

// The classic colour map: 256 entries of blue, green, red, entry i = (i, 255 - i, i / 2).
Bytes FullMap() {
  Bytes map;
  for (int i = 0; i < 256; ++i)
    map.insert(map.end(),
               {Bytes::value_type(i), Bytes::value_type(255 - i), Bytes::value_type(i / 2)});
  return map;
}

// Each type and depth; the last row of the file is the top row; only 32-bit pictures have alpha.
TEST(TgaReader, EveryTypeAndDepthDecodes) {
  struct Case {
    const char* what;
    STgaSpec spec;
    std::vector<std::uint32_t> pixels;
    bool hasAlpha;
  };
  const Case cases[] = {
      {"16-bit",
       {2, 16, 2, 1, {}, 0, 0, {}, {0xFF, 0x7F, 0x21, 0x04}},
       {0x00FFFFFFu, 0x00080808u},
       false},
      {"16-bit top bit ignored", {2, 16, 1, 1, {}, 0, 0, {}, {0x00, 0xFC}}, {0x00FF0000u}, false},
      {"24-bit bottom row first",
       {2, 24, 1, 2, {}, 0, 0, {}, {1, 2, 3, 4, 5, 6}},
       {0x060504u, 0x030201u},
       false},
      {"32-bit",
       {2, 32, 2, 1, {}, 0, 0, {}, {1, 2, 3, 0x80, 4, 5, 6, 0}},
       {0x80030201u, 0x00060504u},
       true},
      {"grey", {3, 8, 2, 1, {}, 0, 0, {}, {0x00, 0xC3}}, {0, 0x00C3C3C3u}, false},
      {"colour-mapped",
       {1, 8, 2, 1, {}, 24, 0, FullMap(), {0, 200}},
       {0x00FF00u, 0x6437C8u},
       false},
      // A map of two 15-bit entries starting at index 10; indices outside it are black.
      {"short 15-bit map",
       {1, 8, 3, 1, {}, 15, 10, {0xFF, 0x7F, 0x1F, 0x00}, {10, 11, 3}},
       {0xFFFFFFu, 0x0000FFu, 0},
       false},
      // The image-ID field lies between the header and the pixels.
      {"image-ID field",
       {2, 24, 1, 1, {'n', 'a', 'm', 'e', '!'}, 0, 0, {}, {7, 8, 9}},
       {0x090807u},
       false},
      // A true-colour picture may carry a colour map: the pixels follow it.
      {"true-colour with a map",
       {2, 24, 1, 1, {'x'}, 24, 0, {1, 1, 1, 2, 2, 2}, {7, 8, 9}},
       {0x090807u},
       false},
  };
  for (const Case& c : cases) {
    const Bytes tga = MakeTga(c.spec);
    CSurface surface;
    ASSERT_EQ(DecodeTga(surface, tga.data(), tga.size()), kTgaOk) << c.what;
    EXPECT_EQ(
        std::vector<std::uint32_t>(surface.GetPixels(), surface.GetPixels() + c.pixels.size()),
        c.pixels)
        << c.what;
    EXPECT_EQ(surface.HasAlpha(), c.hasAlpha) << c.what;
  }
}

// Types and depths the reader does not convert, and files whose data does not hold together.
TEST(TgaReader, RefusesWhatItCannotConvert) {
  struct Case {
    const char* what;
    STgaSpec spec;
    int expected;
  };
  const Case cases[] = {
      {"no image", {0, 24, 1, 1, {}, 0, 0, {}, {1, 2, 3}}, kTgaNoImage},
      {"mapped 16-bit indices", {1, 16, 1, 1, {}, 24, 0, FullMap(), {1, 0}}, kTgaBadMappedDepth},
      {"mapped without a map", {1, 8, 1, 1, {}, 0, 0, {}, {1}}, kTgaBadColourMap},
      {"mapped with 8-bit entries", {1, 8, 1, 1, {}, 8, 0, {1, 2}, {1}}, kTgaBadColourMap},
      {"true-colour depth 15", {2, 15, 1, 1, {}, 0, 0, {}, {1, 2}}, kTgaBadTrueDepth},
      {"grey depth 16", {3, 16, 1, 1, {}, 0, 0, {}, {1, 2}}, kTgaBadGreyDepth},
      {"run-length true-colour", {10, 24, 1, 1, {}, 0, 0, {}, {1, 2, 3}}, kTgaUnsupportedType},
      {"zero width", {2, 24, 0, 1, {}, 0, 0, {}, {}}, kTgaBadSize},
      {"zero height", {2, 24, 1, 0, {}, 0, 0, {}, {}}, kTgaBadSize},
      {"pixels cut short", {2, 32, 4, 4, {}, 0, 0, {}, Bytes(63, 1)}, kTgaTruncated},
      {"huge picture in a small file", {2, 32, 16000, 16000, {}, 0, 0, {}, {}}, kTgaTooLarge},
      {"map cut short", {1, 8, 2, 2, {}, 24, 0, Bytes(700, 1), {}}, kTgaTruncated},
  };
  for (const Case& c : cases) {
    const Bytes tga = MakeTga(c.spec);
    CSurface surface;
    EXPECT_EQ(DecodeTga(surface, tga.data(), tga.size()), c.expected) << c.what;
  }
  const Bytes header = MakeTga({});
  CSurface surface;
  EXPECT_EQ(DecodeTga(surface, header.data(), 17), kTgaTooShort);
}

TEST(TgaReader, SizeReaderReadsTheHeader) {
  const Bytes tga = MakeTga({2, 24, 640, 480, {}, 0, 0, {}, {}});
  int size[2] = {0, 0};
  EXPECT_EQ(ReadTgaSize(size, tga.data(), tga.size()), kTgaOk);
  EXPECT_EQ(size[0], 640);
  EXPECT_EQ(size[1], 480);
  EXPECT_EQ(ReadTgaSize(size, tga.data(), 10), kTgaTooShort);
  const Bytes empty = MakeTga({2, 24, 0, 480, {}, 0, 0, {}, {}});
  EXPECT_EQ(ReadTgaSize(size, empty.data(), empty.size()), kTgaBadSize);
}

}  // namespace
