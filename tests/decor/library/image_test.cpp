// The picture decors: when a picture file is loaded (its size at once, its pixels at the first
// draw, or whole at once for cached and BMP files), how the image cache's uses follow the
// decors, the tree a layered picture becomes, and the cell rectangle of CImage with the
// parameter objects that move it.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "decor/library/image.h"
#include "decor/library/image_parameters.h"
#include "foundation/error_dialogs.h"
#include "foundation/text_encoding.h"
#include "platform/headless/headless_platform.h"
#include "raster/image_cache.h"
#include "raster/image_png.h"
#include "raster/surface.h"
#include "tests/fatal_reports.h"
#include "tests/raster/picture_fixtures.h"

using picture_fixtures::Bytes;
using picture_fixtures::SLayerSpec;

namespace {

// A 24-bit BMP of the size, every pixel of one colour.
Bytes MakeBmp(int width, int height) {
  const int rowBytes = (width * 3 + 3) & ~3;
  picture_fixtures::CByteWriter bmp;
  bmp.Text("BM").U32(54 + rowBytes * height).U32(0).U32(54);
  bmp.U32(40)
      .I32(width)
      .I32(height)
      .U16(1)
      .U16(24)
      .U32(0)
      .U32(rowBytes * height)
      .U32(0)
      .U32(0)
      .U32(0)
      .U32(0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) bmp.U8(0x30).U8(0x20).U8(0x10);
    bmp.Zeros(static_cast<size_t>(rowBytes - width * 3));
  }
  return bmp.Get();
}

Bytes MakePngOf(int width, int height) {
  CSurface picture;
  picture.CreateFilled(width, height, 0xFF405060u);
  std::vector<unsigned char> bytes;
  EncodePng(picture, bytes);
  return bytes;
}

// A 1 x 1 PNG whose header claims 16384 x 16384 pixels: more than the engine holds, refused
// before its pixels are decoded.
Bytes MakeHugePng() {
  Bytes png = MakePngOf(1, 1);
  picture_fixtures::PatchPngSize(png, 16384, 16384);
  return png;
}

// Layers in file order: the group "G" is stored as its end marker, its members "b" (hidden) and
// "a" (half opaque, with alpha), then its start record; "c" lies on top.
Bytes MakeLayered() {
  const std::vector<std::uint32_t> pixels(4, 0x80FF0000u);
  return picture_fixtures::MakePsx({
      {kPsxFolderEnd, "", {}, 1, 255, 1, 0, 0, 0, {}},
      {kPsxPictureLayer, "b", {0, 0, 2, 2}, 0, 255, 1, 2, 2, 0, pixels},
      {kPsxPictureLayer, "a", {5, 6, 7, 8}, 1, 128, 3, 2, 2, 1, pixels},
      {kPsxFolder, "G", {}, 1, 255, 1, 0, 0, 0, {}},
      {kPsxPictureLayer, "c", {0, 0, 2, 2}, 1, 255, 1, 2, 2, 0, pixels},
  });
}

// The parameter objects as the script commands build them, with what the image decor reads.
class CFakeSourceRect : public CSourceRectParameter {
 public:
  explicit CFakeSourceRect(const CIntRect& rect) : m_rect(rect) {}
  std::unique_ptr<CInstructionRoot> Clone() const override {
    return std::make_unique<CFakeSourceRect>(*this);
  }
  int GetCategory() const override { return kCategoryPictureParameter; }
  int GetKind() const override { return kSetSourceParameterKind; }
  void Serialize(CSerialStream&) override {}
  CIntRect GetSourceRect() const override { return m_rect; }

 private:
  CIntRect m_rect;
};

class CFakeChip : public CChipParameter {
 public:
  CFakeChip(int column, int row) : m_column(column), m_row(row) {}
  std::unique_ptr<CInstructionRoot> Clone() const override {
    return std::make_unique<CFakeChip>(*this);
  }
  int GetCategory() const override { return kCategoryPictureParameter; }
  int GetKind() const override { return kSetChipParameterKind; }
  void Serialize(CSerialStream&) override {}
  int GetChipColumn() const override { return m_column; }
  int GetChipRow() const override { return m_row; }

 private:
  int m_column;
  int m_row;
};

// The flip-by-direction parameter (kind 50015): it mirrors the picture horizontally.
class CFakeFlipParameter : public CPictureParameter {
 public:
  std::unique_ptr<CInstructionRoot> Clone() const override {
    return std::make_unique<CFakeFlipParameter>(*this);
  }
  int GetCategory() const override { return kCategoryPictureParameter; }
  int GetKind() const override { return 50015; }
  void Serialize(CSerialStream&) override {}
  std::unique_ptr<CPictureParameter> ClonePictureParameter() const override {
    return std::make_unique<CFakeFlipParameter>(*this);
  }
  void Apply(CDecor& picture, unsigned) override { picture.GetFlipInterface()->SetFlipH(true); }
};

class ImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::headless::InstallHeadless();
    GetImageCache().Clear();
    m_pictures = picture_fixtures::WritePictureArchive(m_folder, "Pictures",
                                                       {{"a.png", MakePngOf(40, 30)},
                                                        {"b.png", MakePngOf(101, 20)},
                                                        {"c.bmp", MakeBmp(8, 6)},
                                                        {"sheet.png", MakePngOf(64, 96)},
                                                        {"chips.png", MakePngOf(192, 64)},
                                                        {"layers.psx", MakeLayered()},
                                                        {"huge.png", MakeHugePng()}});
  }
  void TearDown() override { GetImageCache().Clear(); }

  CFilePath Picture(const std::string& name) const { return CFilePath(m_pictures + "/" + name); }

 private:
  test_support::CTemporaryFolder m_folder;
  std::string m_pictures;
};

}  // namespace

// A PNG not yet cached has only its size after Start and its pixels from the first fetch; a BMP
// and a picture the cache holds already are held right after Start; a CImage always is.
TEST_F(ImageTest, StartLoadsBySizeOrWhole) {
  CImageBase png(0, 0, 0, Picture("a.png"), 1, 0);
  png.Start();
  int width = 0, height = 0;
  png.GetSurfaceSize(width, height);
  EXPECT_EQ(width, 40);
  EXPECT_EQ(height, 30);
  EXPECT_EQ(png.GetHeldPicture(), nullptr);
  EXPECT_NE(png.GetSurface(), nullptr);
  EXPECT_EQ(GetImageCache().GetUseCount(Picture("a.png")), 1);

  CImageBase cached(0, 0, 0, Picture("a.png"), 1, 0);
  cached.Start();
  EXPECT_NE(cached.GetHeldPicture(), nullptr);
  CImageBase bmp(0, 0, 0, Picture("c.bmp"), 1, 0);
  bmp.Start();
  EXPECT_NE(bmp.GetHeldPicture(), nullptr);
  CImage image(0, 0, 0, Picture("b.png"), 1, 0);
  image.Start();
  EXPECT_NE(image.GetHeldPicture(), nullptr);
  EXPECT_EQ(image.GetCell(), CIntRect(0, 0, 101, 20));
}

// The cache holds one use per decor holding its picture: shared by two decors, given back while
// suspended, taken again on resume, and given back when the decor goes. Preparing a decor that
// holds its picture already gives the old use back first; a clone holds nothing until its own
// Start.
TEST_F(ImageTest, CacheUsesFollowTheDecors) {
  const CFilePath file = Picture("a.png");
  {
    CImageBase first(0, 0, 0, file, 1, 0);
    CImageBase second(0, 0, 0, file, 1, 0);
    first.Start();
    first.GetSurface();
    second.Start();
    EXPECT_EQ(GetImageCache().GetUseCount(file), 2);
    EXPECT_EQ(first.GetSurface(), second.GetSurface());

    EXPECT_EQ(first.Prepare(), 0);
    EXPECT_EQ(GetImageCache().GetUseCount(file), 2);

    first.Suspend();
    EXPECT_EQ(GetImageCache().GetUseCount(file), 1);
    first.Resume();
    EXPECT_EQ(GetImageCache().GetUseCount(file), 2);

    std::unique_ptr<CDecor> clone(second.Clone());
    auto& copy = static_cast<CImageBase&>(*clone);
    EXPECT_EQ(copy.GetHeldPicture(), nullptr);
    copy.Start();
    EXPECT_EQ(GetImageCache().GetUseCount(file), 3);
  }
  EXPECT_EQ(GetImageCache().GetUseCount(file), 0);
}

// A picture that cannot be loaded is reported once as a load warning; the decor goes on with
// size 0 x 0 and no picture.
TEST_F(ImageTest, MissingPictureWarnsAndDrawsNothing) {
  auto& headless = platform::headless::InstallHeadless();
  CImageBase missing(0, 0, 0, Picture("none.png"), 1, 0);
  missing.Start();
  EXPECT_EQ(headless.messageBoxes.Shown().size(), 1u);
  int width = 1, height = 1;
  missing.GetSize(width, height);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
  EXPECT_EQ(missing.Prepare(), 1);
}

// A picture larger than the engine holds is reported in the load question as too large, with
// the reader's own code, not as a file that cannot be opened, whether its size is read first (a
// PNG decor's start) or the picture whole (a CImage), though the surface answers only that a
// reader failed; a missing picture keeps the text of a file that cannot be opened.
TEST_F(ImageTest, PictureTooLargeIsReportedAsSuch) {
  CSurface surface;
  EXPECT_EQ(surface.LoadFile(Picture("huge.png")), CSurface::kReaderFailed);
  EXPECT_EQ(surface.LoadImageSize(Picture("huge.png")), CSurface::kReaderFailed);
  const std::string tooLarge = ShiftJisFromUtf8("画像が大きすぎるため開けません\n");
  const std::string cannotOpen = ShiftJisFromUtf8("ファイルを開けません\n");
  const struct {
    const char* name;
    bool whole;
    const std::string& text;
    int code;  // the box's code
  } kCases[] = {
      {"huge.png", false, tooLarge, kPngTooLarge},
      {"huge.png", true, tooLarge, kPngTooLarge},
      {"none.png", false, cannotOpen, CSurface::kReaderFailed},
      {"none.png", true, cannotOpen, CSurface::kReaderFailed},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.name) + (c.whole ? " whole" : " size first"));
    // The question answered Yes silences later ones.
    ResetErrorReportFlags();
    auto& headless = platform::headless::InstallHeadless();
    std::unique_ptr<CImageBase> image =
        c.whole ? std::make_unique<CImage>(0, 0, 0, Picture(c.name), 1, 0)
                : std::make_unique<CImageBase>(0, 0, 0, Picture(c.name), 1, 0);
    image->Start();
    const auto boxes = headless.messageBoxes.Shown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Velmora! - Load Error");
    EXPECT_EQ(boxes[0].text.rfind(c.text, 0), 0u);
    char code[16];
    std::snprintf(code, sizeof code, "[%08X]", c.code);
    EXPECT_NE(boxes[0].text.find(code), std::string::npos) << boxes[0].text;
    int width = 1, height = 1;
    image->GetSize(width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
  }
}

// The cell follows the source values: percents of the picture's size truncated, chips of the
// current cell's size; a cell outside the picture and a value of another kind are internal
// errors.
TEST_F(ImageTest, CellRectangles) {
  CImage narrow(0, 0, 0, Picture("b.png"), 1, 0);
  narrow.Start();
  narrow.SetCells(MakeIntVariant(0), MakeIntVariant(0), MakePercentVariant(50.0),
                  MakePercentVariant(100.0));
  EXPECT_EQ(narrow.GetCell(), CIntRect(0, 0, 50, 20));
  int width = 0, height = 0;
  narrow.GetSize(width, height);
  EXPECT_EQ(width, 50);

  CImage sheet(0, 0, 0, Picture("sheet.png"), 1, 0);
  sheet.Start();
  sheet.SetCells(MakeIntVariant(0), MakeIntVariant(0), MakeIntVariant(32), MakeIntVariant(48));
  sheet.SetChip(1, 1);
  EXPECT_EQ(sheet.GetCell(), CIntRect(32, 48, 64, 96));
  EXPECT_EQ(velmora_test::FatalReports([&] { sheet.SetChip(2, 1); }),
            std::vector<std::string>{"Internal Error 20301-347"});
  EXPECT_EQ(velmora_test::FatalReports([&] {
              narrow.SetCells(MakeFloatVariant(1.0), MakeIntVariant(0), MakeIntVariant(1),
                              MakeIntVariant(1));
            }),
            std::vector<std::string>{"Internal Error 20301-318"});
}

// A layered picture becomes a tree: "c" and the group node "G" below the decor, "a" and "b"
// inside "G", each ordered by its layer index; a hidden layer is attached but not shown, a
// layer's opacity byte becomes its opacity, and the decor itself is 0 x 0 without a picture.
// Prepare builds the same tree.
TEST_F(ImageTest, LayeredPictureBecomesATree) {
  for (const bool prepare : {false, true}) {
    CImageBase decor(0, 0, 0, Picture("layers.psx"), 1, 0);
    if (prepare) {
      EXPECT_EQ(decor.Prepare(), 0);
    } else {
      decor.Start();
    }
    std::vector<std::string> top;
    for (const CDecor* child : decor.GetZOrder()) top.push_back(child->GetName());
    EXPECT_EQ(top, (std::vector<std::string>{"G", "c"}));
    CDecor* group = decor.FindDescendant("G");
    EXPECT_EQ(group->GetKind(), kDecorNode);
    EXPECT_EQ(group->GetOrderKey(), 3);
    EXPECT_TRUE(group->IsShown());
    ASSERT_EQ(group->GetZOrder().size(), 2u);
    EXPECT_EQ(group->GetZOrder()[0]->GetName(), "b");

    auto* a = static_cast<CImageBase*>(decor.FindDescendant("G/a"));
    auto* b = static_cast<CImageBase*>(decor.FindDescendant("G/b"));
    auto* c = static_cast<CImageBase*>(decor.FindDescendant("c"));
    EXPECT_EQ(a->GetKind(), kDecorImageBase);
    EXPECT_EQ(a->GetOrderKey(), 2);
    EXPECT_EQ(b->GetOrderKey(), 1);
    EXPECT_EQ(c->GetOrderKey(), 4);
    EXPECT_TRUE(a->IsShown());
    EXPECT_FALSE(b->IsShown());
    EXPECT_DOUBLE_EQ(a->GetOpacity(), 128 / 255.0);
    EXPECT_DOUBLE_EQ(c->GetOpacity(), 1.0);
    EXPECT_EQ(a->GetBlend(), 3);
    double x = 0, y = 0;
    a->GetPosition(x, y);
    EXPECT_EQ(x, 5.0);
    EXPECT_EQ(y, 6.0);
    ASSERT_NE(a->GetSurface(), nullptr);
    EXPECT_EQ(a->GetSurface()->GetPixel(1, 1), 0x80FF0000u);
    EXPECT_TRUE(a->GetSurface()->HasAlpha());
    EXPECT_FALSE(c->GetSurface()->HasAlpha());

    int width = -1, height = -1;
    decor.GetSize(width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(decor.GetSurface(), nullptr);
    EXPECT_FALSE(decor.IsFromCache());
  }
}

// SetSource hands its rectangle to the cell, SetChip moves the cell by whole cells, and the
// other parameter objects reach the picture base, which flips the picture for kind 50015.
TEST_F(ImageTest, ParameterObjectsMoveTheCell) {
  CImage image(0, 0, 0, Picture("a.png"), 1, 0);
  image.Start();
  CFakeSourceRect source({10, 0, 30, 30});
  image.RunAction(source);
  EXPECT_EQ(image.GetCell(), CIntRect(10, 0, 30, 30));

  CImage sheet(0, 0, 0, Picture("chips.png"), 1, 0);
  sheet.Start();
  sheet.SetCells(MakeIntVariant(0), MakeIntVariant(0), MakeIntVariant(64), MakeIntVariant(32));
  CFakeChip chip(2, 1);
  sheet.RunAction(chip);
  EXPECT_EQ(sheet.GetCell(), CIntRect(128, 32, 192, 64));

  CFakeFlipParameter flip;
  sheet.RunAction(flip);
  EXPECT_TRUE(sheet.GetFlipH());
  EXPECT_EQ(sheet.GetCell(), CIntRect(128, 32, 192, 64));
}
