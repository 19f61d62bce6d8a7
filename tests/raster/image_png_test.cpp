// The PNG reader over every colour type, its refusals, and the writer's round trip.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "picture_fixtures.h"
#include "raster/image_png.h"
#include "raster/surface.h"

namespace {

using picture_fixtures::Bytes;
using picture_fixtures::MakePng;
using picture_fixtures::SPngSpec;

constexpr unsigned char Byte(int value) { return static_cast<unsigned char>(value); }

int Decode(CSurface& surface, const Bytes& png) {
  return DecodePng(surface, png.data(), png.size());
}

std::vector<std::uint32_t> PixelsOf(const CSurface& surface) {
  return {surface.GetPixels(), surface.GetPixels() + surface.GetWidth() * surface.GetHeight()};
}

// Every colour type and depth comes out as B, G, R and a fourth byte: the alpha for colour types
// 4 and 6 (the only ones with has-alpha), the transparency chunk for palettes, else the filler 8.
TEST(PngReader, EveryColourTypeBecomesBgraPixels) {
  struct Case {
    const char* what;
    SPngSpec spec;
    std::vector<std::uint32_t> pixels;
    bool hasAlpha;
  };
  const Case cases[] = {
      {"RGB 8",
       {2, 1, 2, 8, false, {{0x10, 0x20, 0x30, 0xFF, 0x00, 0x80}}, {}, {}},
       {0x08102030u, 0x08FF0080u},
       false},
      {"RGBA 8",
       {2, 1, 6, 8, false, {{0x10, 0x20, 0x30, 0x40, 0xFF, 0x00, 0x80, 0xFF}}, {}, {}},
       {0x40102030u, 0xFFFF0080u},
       true},
      {"grey with alpha 8",
       {2, 1, 4, 8, false, {{0x55, 0x7F, 0xC0, 0x00}}, {}, {}},
       {0x7F555555u, 0x00C0C0C0u},
       true},
      {"grey 8", {2, 1, 0, 8, false, {{0x00, 0x9A}}, {}, {}}, {0x08000000u, 0x089A9A9Au}, false},
      {"grey 1",
       {3, 1, 0, 1, false, {{0b10100000}}, {}, {}},
       {0x08FFFFFFu, 0x08000000u, 0x08FFFFFFu},
       false},
      {"palette 4 with transparency",
       {3, 1, 3, 4, false, {{0x01, 0x20}}, {10, 20, 30, 40, 50, 60, 70, 80, 90}, {0x00, 0x80}},
       {0x000A141Eu, 0x8028323Cu, 0xFF46505Au},
       false},
      {"palette 8",
       {2, 1, 3, 8, false, {{0x01, 0x00}}, {1, 2, 3, 4, 5, 6}, {}},
       {0x08040506u, 0x08010203u},
       false},
      {"RGB 16",
       {1, 1, 2, 16, false, {{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}}, {}, {}},
       {0x0812569Au},
       false},
      {"RGBA 16",
       {1, 1, 6, 16, false, {{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0}}, {}, {}},
       {0xDE12569Au},
       true},
      {"grey with alpha 16",
       {1, 1, 4, 16, false, {{0xAB, 0xCD, 0x40, 0x00}}, {}, {}},
       {0x40ABABABu},
       true},
  };
  for (const Case& c : cases) {
    CSurface surface;
    ASSERT_EQ(Decode(surface, MakePng(c.spec)), kPngOk) << c.what;
    EXPECT_EQ(surface.GetWidth(), c.spec.width) << c.what;
    EXPECT_EQ(surface.GetHeight(), c.spec.height) << c.what;
    EXPECT_EQ(PixelsOf(surface), c.pixels) << c.what;
    EXPECT_EQ(surface.HasAlpha(), c.hasAlpha) << c.what;
  }
}

// Rows land top-down, and an interlaced file gives the same pixels as a plain one.
TEST(PngReader, InterlacedAndPlainFilesGiveTheSameTopDownRows) {
  SPngSpec spec{9, 9, 6, 8, false, {}, {}, {}};
  for (int y = 0; y < 9; ++y) {
    Bytes row;
    for (int x = 0; x < 9; ++x)
      row.insert(row.end(), {Byte(x * 20), Byte(y * 20), Byte(x + y), Byte(255 - x)});
    spec.rows.push_back(row);
  }
  CSurface plain;
  ASSERT_EQ(Decode(plain, MakePng(spec)), kPngOk);
  spec.interlaced = true;
  CSurface interlaced;
  ASSERT_EQ(Decode(interlaced, MakePng(spec)), kPngOk);
  EXPECT_EQ(PixelsOf(plain), PixelsOf(interlaced));
  EXPECT_EQ(plain.GetPixel(3, 7), 0xFC3C8C0Au);  // alpha 252, red 60, green 140, blue 10
}

Bytes SmallRgbPng() {
  return MakePng({2, 2, 2, 8, false, {Bytes(6, 0x40), Bytes(6, 0x80)}, {}, {}});
}

// Damaged or foreign data is refused with a code, never read past its end.
TEST(PngReader, RefusesForeignDamagedAndOversizedData) {
  const Bytes good = SmallRgbPng();
  Bytes badCrc = good;
  badCrc[30] ^= 0xFF;  // inside the IHDR chunk's CRC
  Bytes cutShort(good.begin(), good.end() - 20);
  Bytes wide = good;
  picture_fixtures::PatchPngSize(wide, kMaxSurfaceSide + 1, 1);
  Bytes tooManyPixels = good;
  picture_fixtures::PatchPngSize(tooManyPixels, 9000, 9000);
  // A size the engine holds, but more samples than the file's bytes could inflate to: refused
  // before the pixels are allocated.
  Bytes implausible = good;
  picture_fixtures::PatchPngSize(implausible, 8000, 8000);
  const Bytes notPng = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
  const Bytes threeBytes(good.begin(), good.begin() + 3);

  struct Case {
    const char* what;
    const Bytes& data;
    int expected;
  };
  const Case cases[] = {
      {"not a PNG", notPng, kPngBadSignature},
      {"three bytes", threeBytes, kPngBadSignature},
      {"empty", Bytes{}, kPngBadSignature},
      {"bad CRC", badCrc, kPngDamaged},
      {"cut short", cutShort, kPngDamaged},
      {"wider than the engine holds", wide, kPngTooLarge},
      {"more pixels than the engine holds", tooManyPixels, kPngTooLarge},
      {"more samples than the data holds", implausible, kPngDamaged},
  };
  for (const Case& c : cases) {
    CSurface surface;
    EXPECT_EQ(Decode(surface, c.data), c.expected) << c.what;
    int size[2] = {-1, -1};
    if (c.expected == kPngBadSignature) {
      EXPECT_EQ(ReadPngSize(size, c.data.data(), c.data.size()), c.expected) << c.what;
    }
  }
}

// The size query reads the header only.
TEST(PngReader, SizeQueryReportsTheHeaderSize) {
  Bytes png = MakePng({320, 240, 0, 8, false, std::vector<Bytes>(240, Bytes(320, 7)), {}, {}});
  int size[2] = {0, 0};
  ASSERT_EQ(ReadPngSize(size, png.data(), png.size()), kPngOk);
  EXPECT_EQ(size[0], 320);
  EXPECT_EQ(size[1], 240);
}

CSurface& FillPattern(CSurface& surface, int width, int height) {
  EXPECT_EQ(surface.Create(width, height), 0);
  for (int i = 0; i < width * height; ++i)
    surface.GetPixels()[i] = 0x01000000u * (i * 37 % 256) + i * 0x00010203u;
  return surface;
}

// A picture with alpha is written as colour type 6 and reads back byte for byte; without alpha
// it is written as colour type 2 and reads back with the same blue, green and red. Both packings
// give the same pixels.
TEST(PngWriter, RoundTripsWithAndWithoutAlphaInEitherPacking) {
  for (const EPngPacking packing : {EPngPacking::Smallest, EPngPacking::QuickToDecode}) {
    for (const bool hasAlpha : {true, false}) {
      SCOPED_TRACE(testing::Message()
                   << "quick " << (packing == EPngPacking::QuickToDecode) << " alpha " << hasAlpha);
      CSurface image;
      FillPattern(image, 13, 7).SetHasAlpha(hasAlpha);
      Bytes encoded;
      ASSERT_EQ(EncodePng(image, encoded, packing), kPngSaveOk);
      EXPECT_EQ(encoded[25], hasAlpha ? 6 : 2);  // IHDR colour type
      CSurface back;
      ASSERT_EQ(Decode(back, encoded), kPngOk);
      EXPECT_EQ(back.HasAlpha(), hasAlpha);
      for (int i = 0; i < 13 * 7; ++i) {
        const std::uint32_t expected =
            hasAlpha ? image.GetPixels()[i] : (image.GetPixels()[i] & 0xFFFFFFu) | 0x08000000u;
        ASSERT_EQ(back.GetPixels()[i], expected) << i;
      }
    }
  }
}

// The writer's checks in the order of its codes, and a file written whole.
TEST(PngWriter, SaveChecksItsArgumentsAndWritesTheFile) {
  test_support::CTemporaryFolder folder;
  const std::string target = (folder.Path() / "shot.png").string();
  CSurface empty;
  CSurface image;
  FillPattern(image, 4, 3);
  EXPECT_EQ(SavePngFile(nullptr, CFilePath(target)), kPngSaveNoImage);
  EXPECT_EQ(SavePngFile(&image, CFilePath("")), kPngSaveEmptyPath);
  EXPECT_EQ(SavePngFile(&empty, CFilePath(target)), kPngSaveZeroSize);
  EXPECT_EQ(SavePngFile(&image, CFilePath((folder.Path() / "missing" / "x.png").string())),
            kPngSaveCannotOpen);

  ASSERT_EQ(SavePngFile(&image, CFilePath(target)), kPngSaveOk);
  std::unique_ptr<char[]> data;
  unsigned size = 0;
  ASSERT_EQ(ReadPlainFile(CFilePath(target), data, size), 0);
  CSurface back;
  ASSERT_EQ(DecodePng(back, reinterpret_cast<const unsigned char*>(data.get()), size), kPngOk);
  EXPECT_EQ(back.GetPixel(3, 2) & 0xFFFFFFu, image.GetPixel(3, 2) & 0xFFFFFFu);
}

}  // namespace
