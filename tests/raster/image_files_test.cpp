// Pictures read from their folder's pack archive: the choice of reader by extension, the size
// query without pixels, the question a picture that did not load asks, and the layered loader's
// warnings.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "compositing_test_support.h"
#include "foundation/error_dialogs.h"
#include "foundation/file_path.h"
#include "foundation/pack_archive.h"
#include "foundation/text_encoding.h"
#include "picture_fixtures.h"
#include "platform/headless/headless_platform.h"
#include "raster/draw_image.h"
#include "raster/image_bmp.h"
#include "raster/image_cache.h"
#include "raster/image_png.h"
#include "raster/image_psx.h"
#include "raster/image_tga.h"
#include "raster/surface.h"
#include "tools/pack_writer/pack_writer.h"

namespace {

using picture_fixtures::Bytes;
using picture_fixtures::CByteWriter;

Bytes Png320x240() {
  picture_fixtures::SPngSpec spec{320, 240, 2, 8, false, {}, {}, {}};
  for (int y = 0; y < 240; ++y) spec.rows.push_back(Bytes(320 * 3, static_cast<unsigned char>(y)));
  return picture_fixtures::MakePng(spec);
}

// A 2 x 1 24-bit bitmap: blue-green-red 1, 2, 3 then 4, 5, 6.
Bytes SmallBmp() {
  CByteWriter out;
  out.U16(0x4D42).U32(62).U32(0).U32(54).U32(40).I32(2).I32(1).U16(1).U16(24).U32(0).U32(8);
  out.U32(0).U32(0).U32(0).U32(0).Raw({1, 2, 3, 4, 5, 6, 0, 0});
  return out.Get();
}

// A 1 x 1 32-bit TGA.
Bytes SmallTga() {
  CByteWriter out;
  out.U8(0).U8(0).U8(2).Zeros(9).U16(1).U16(1).U8(32).U8(0).Raw({9, 8, 7, 0x40});
  return out.Get();
}

class PictureFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    m_headless = &platform::headless::InstallHeadless();
    ResetErrorReportFlags();
    m_pictures = picture_fixtures::WritePictureArchive(
        m_folder, "Pictures",
        {{"Wide.png", Png320x240()},
         {"small.bmp", SmallBmp()},
         {"small.tga", SmallTga()},
         {"broken.png", Bytes(40, 'x')},
         {"huge.png", picture_fixtures::TooLargePicture("png")},
         {"huge.bmp", picture_fixtures::TooLargePicture("bmp")},
         {"huge.tga", picture_fixtures::TooLargePicture("tga")},
         {"layers.psx", CByteWriter().Text("PSXImage").U32(100).U32(0).U32(0).U32(0).Get()},
         {"wrong.psx", CByteWriter().Text("PSXImagf").U32(100).U32(0).U32(0).U32(0).Get()}});
  }
  void TearDown() override { ResetErrorReportFlags(); }

  CFilePath Member(const std::string& name) const { return CFilePath(m_pictures + "/" + name); }

  test_support::CTemporaryFolder m_folder;
  platform::headless::CHeadlessPlatform* m_headless = nullptr;
  std::string m_pictures;
};

// Each format is read from the pack archive, its extension compared lower-cased.
TEST_F(PictureFiles, LoadFileChoosesTheReaderByExtension) {
  CSurface surface;
  ASSERT_EQ(surface.LoadFile(Member("WIDE.PNG")), 0);
  EXPECT_EQ(surface.GetBounds(), CIntRect(0, 0, 320, 240));
  EXPECT_EQ(surface.GetPixel(5, 100), 0x08646464u);

  ASSERT_EQ(surface.LoadFile(Member("small.BMP")), 0);
  EXPECT_EQ(surface.GetPixel(1, 0), 0xFF060504u);
  EXPECT_FALSE(surface.HasAlpha());

  ASSERT_EQ(surface.LoadFile(Member("Small.tga")), 0);
  EXPECT_EQ(surface.GetPixel(0, 0), 0x40070809u);
  EXPECT_TRUE(surface.HasAlpha());
}

// A 24-bit bitmap has no alpha and is drawn opaque: what it draws is opaque, copied, blended or
// faded into another picture, over a target that was clear.
TEST_F(PictureFiles, BitmapsWithoutAlphaDrawOpaque) {
  CSurface bitmap;
  ASSERT_EQ(bitmap.LoadFile(Member("small.bmp")), 0);
  const CTransform2D place = compositing_tests::Placement(0, 0);
  const struct {
    const char* what;
    std::function<void(CSurface&)> draw;
  } kDraws[] = {
      {"copy",
       [&](CSurface& target) {
         DrawImage(target, bitmap, place, nullptr, nullptr, 1, false, false, false, kNoTint);
       }},
      {"flipped",
       [&](CSurface& target) {
         DrawImage(target, bitmap, place, nullptr, nullptr, 1, false, true, false, kNoTint);
       }},
      {"cross-fade",
       [&](CSurface& target) {
         DrawImageCrossFade(target, bitmap, place, nullptr, nullptr, 1, false, bitmap, 0.5);
       }},
  };
  for (const auto& d : kDraws) {
    CSurface target;
    ASSERT_EQ(target.Create(2, 1), CSurface::kOk);
    d.draw(target);
    EXPECT_EQ(target.GetPixel(0, 0) >> 24, 0xFFu) << d.what;
    EXPECT_EQ(target.GetPixel(1, 0) >> 24, 0xFFu) << d.what;
  }
}

// Any reader failure is code 2, whatever the reader's own code, a picture larger than the engine
// holds included; the reader's own code comes with it, and tells the pictures too large from
// the files that cannot be read.
TEST_F(PictureFiles, ReaderFailuresAreCodeTwo) {
  const struct {
    const char* name;
    int readerResult;
    bool tooLarge;
  } kCases[] = {
      {"missing.png", kPngUnreadable, false}, {"broken.png", kPngBadSignature, false},
      {"missing.bmp", kBmpUnreadable, false}, {"missing.tga", kTgaUnreadable, false},
      {"huge.png", kPngTooLarge, true},       {"huge.bmp", kBmpTooLarge, true},
      {"huge.tga", kTgaTooLarge, true},
  };
  for (const auto& c : kCases) {
    CSurface surface;
    int readerResult = -1;
    EXPECT_EQ(surface.LoadFile(Member(c.name)), CSurface::kReaderFailed) << c.name;
    EXPECT_EQ(surface.LoadFile(Member(c.name), &readerResult), CSurface::kReaderFailed) << c.name;
    EXPECT_EQ(readerResult, c.readerResult) << c.name;
    EXPECT_EQ(IsPictureTooLargeResult(Member(c.name), readerResult), c.tooLarge) << c.name;
    readerResult = -1;
    EXPECT_EQ(surface.LoadImageSize(Member(c.name)), CSurface::kReaderFailed) << c.name;
    EXPECT_EQ(surface.LoadImageSize(Member(c.name), &readerResult), CSurface::kReaderFailed)
        << c.name;
    EXPECT_EQ(readerResult, c.readerResult) << c.name;
  }
  // The reader's code counts as its own format's: the same number from another reader means
  // something else, and a file no reader was chosen for reads nothing.
  CSurface surface;
  int readerResult = -1;
  EXPECT_EQ(surface.LoadFile(Member("huge.psd"), &readerResult), CSurface::kUnknownExtension);
  EXPECT_EQ(readerResult, 0);
  EXPECT_EQ(surface.LoadFile(Member("wide.png"), &readerResult), CSurface::kOk);
  EXPECT_EQ(readerResult, 0);
  EXPECT_FALSE(IsPictureTooLargeResult(CFilePath("a.png"), kTgaTooLarge));
  EXPECT_FALSE(IsPictureTooLargeResult(CFilePath("a.tga"), kPngTooLarge));
  EXPECT_FALSE(IsPictureTooLargeResult(CFilePath("a.psd"), kPngTooLarge));
}

// A picture fetched for a decor or an effect that does not load asks the load question of the
// caller's file and line: one too large says so with its reader's code, any other failure is a
// file that cannot be opened, with code 0. Nothing stays in the cache.
TEST_F(PictureFiles, FetchThatFailsAsksByTheReadersCode) {
  const std::string tooLarge = ShiftJisFromUtf8("画像が大きすぎるため開けません\n");
  const std::string cannotOpen = ShiftJisFromUtf8("ファイルを開けません\n");
  const struct {
    const char* name;
    const std::string& words;
    int code;
  } kCases[] = {
      {"huge.png", tooLarge, kPngTooLarge}, {"huge.bmp", tooLarge, kBmpTooLarge},
      {"huge.tga", tooLarge, kTgaTooLarge}, {"missing.png", cannotOpen, 0},
      {"broken.png", cannotOpen, 0},
  };
  CImageCache cache(std::int64_t{1} << 20);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The question answered Yes silences later ones.
    ResetErrorReportFlags();
    m_headless->messageBoxes.Clear();
    EXPECT_EQ(cache.GetOrReport(Member(c.name), true, CImageCache::kDefaultPriority, 20300, 41),
              nullptr);
    EXPECT_FALSE(cache.Contains(Member(c.name)));
    const std::vector<platform::MessageBoxRequest> shown = m_headless->messageBoxes.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Velmora! - Load Error");
    EXPECT_EQ(shown[0].text.rfind(c.words, 0), 0u) << shown[0].text;
    char code[32];
    std::snprintf(code, sizeof code, "-20300-41 [%08X]", c.code);
    EXPECT_NE(shown[0].text.find(code), std::string::npos) << shown[0].text;
  }
  // A picture that loads asks nothing.
  m_headless->messageBoxes.Clear();
  CSurface* wide = cache.GetOrReport(Member("wide.png"), true, CImageCache::kDefaultPriority, 1, 1);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(wide->GetBounds(), CIntRect(0, 0, 320, 240));
  EXPECT_TRUE(m_headless->messageBoxes.Shown().empty());
  cache.ReleaseImage(wide);
}

// The size query fills the bounds without pixels: GetSize still answers 0 x 0 and FillRect 1.
TEST_F(PictureFiles, LoadImageSizeSetsOnlyTheBounds) {
  struct Case {
    const char* name;
    CIntRect bounds;
  };
  const Case cases[] = {
      {"wide.png", {0, 0, 320, 240}}, {"small.bmp", {0, 0, 2, 1}}, {"small.tga", {0, 0, 1, 1}}};
  for (const Case& c : cases) {
    CSurface surface;
    ASSERT_EQ(surface.LoadImageSize(Member(c.name)), 0) << c.name;
    EXPECT_EQ(surface.GetBounds(), c.bounds) << c.name;
    int width = -1, height = -1;
    surface.GetSize(width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(surface.FillRect(0, nullptr), 1);
    EXPECT_EQ(surface.GetPixels(), nullptr);
  }
}

// A picture that its packer compressed is read as a stored one is: its size without pixels (a
// stream of the member) and its pixels.
TEST_F(PictureFiles, CompressedPicturesReadAsStoredOnes) {
  const Bytes png = Png320x240();
  CPackWriter writer(5);
  writer.AddMember("Squeezed.png", std::string(png.begin(), png.end()), true);
  ASSERT_LT(writer.GetStoredSize(0), writer.GetOriginalSize(0));
  m_folder.Write("Packed.dat", writer.Build("Packed.dat"));
  CPackArchive::ForgetIndexes();
  const CFilePath member((m_folder.Path() / "Packed").string() + "/squeezed.PNG");

  int size[2] = {};
  ASSERT_EQ(GetPngSize(size, member), kPngOk);
  EXPECT_EQ(size[0], 320);
  EXPECT_EQ(size[1], 240);
  CSurface surface;
  ASSERT_EQ(surface.LoadImageSize(member), 0);
  EXPECT_EQ(surface.GetBounds(), CIntRect(0, 0, 320, 240));
  ASSERT_EQ(surface.LoadFile(member), 0);
  EXPECT_EQ(surface.GetPixel(5, 100), 0x08646464u);
}

// The layered loader reads from the pack; a wrong magic shows the load warning with line 72 and
// code 1 and returns 2.
TEST_F(PictureFiles, LayeredLoaderReportsFormatErrors) {
  CPsxImage image;
  EXPECT_EQ(image.Load(Member("Layers.PSX")), CPsxImage::kOk);
  EXPECT_TRUE(m_headless->messageBoxes.Shown().empty());

  EXPECT_EQ(image.Load(Member("wrong.psx")), CPsxImage::kBadFormat);
  const auto boxes = m_headless->messageBoxes.Shown();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Velmora! - Load Error");
  EXPECT_NE(boxes[0].text.find("KR07VX-1.0-10048-72 [00000001]"), std::string::npos);
}

}  // namespace
