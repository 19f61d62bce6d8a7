// Layered pictures: the record list with folders, the exact record layout, the load warnings,
// and files whose layers announce more than they hold.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/error_dialogs.h"
#include "foundation/exception.h"
#include "foundation/file_path.h"
#include "foundation/serial_stream.h"
#include "picture_fixtures.h"
#include "platform/headless/headless_platform.h"
#include "raster/image_psx.h"

namespace {

using picture_fixtures::AppendLayer;
using picture_fixtures::Bytes;
using picture_fixtures::CByteWriter;
using picture_fixtures::MakePsx;
using picture_fixtures::PsxHeader;
using picture_fixtures::SLayerSpec;

// Reads the bytes through a reading stream, as the loader does after reading the file.
class PsxParse : public ::testing::Test {
 protected:
  unsigned Parse(const Bytes& content) {
    const CFilePath path(m_folder.Write("picture.psx", content));
    CSerialStream stream(false);
    EXPECT_EQ(stream.LoadFromFile(path, true), 0);
    return m_image.Parse(stream);
  }

  test_support::CTemporaryFolder m_folder;
  CPsxImage m_image;
};

// A folder is stored as its end marker, its members, then the folder record; folder records
// carry no pixels, so the next record starts right after the blend mode.
TEST_F(PsxParse, ReadsFoldersAndPictureLayersInFileOrder) {
  const std::vector<SLayerSpec> layers = {
      {kPsxFolderEnd, "", {0, 0, 0, 0}, 1, 255, 1, 0, 0, 0, {}},
      {kPsxPictureLayer, "face", {10, 20, 12, 21}, 1, 128, 4, 2, 1, 1, {0x80112233u, 0x00445566u}},
      {kPsxFolder, "body", {0, 0, 100, 50}, 0, 200, 1, 0, 0, 0, {}},
  };
  ASSERT_EQ(Parse(MakePsx(layers)), 0u);
  EXPECT_EQ(m_image.GetVersion(), 100u);
  EXPECT_EQ(m_image.GetHeaderValue1(), 0x11u);
  EXPECT_EQ(m_image.GetHeaderValue2(), 0x22u);
  ASSERT_EQ(m_image.GetLayerCount(), 3);

  const CPsxLayer* end = m_image.GetLayer(0);
  EXPECT_EQ(end->kind, kPsxFolderEnd);
  EXPECT_EQ(end->image, nullptr);

  const CPsxLayer* face = m_image.GetLayer(1);
  EXPECT_EQ(face->kind, kPsxPictureLayer);
  EXPECT_EQ(face->name, "face");
  EXPECT_EQ(face->rect, CIntRect(10, 20, 12, 21));
  EXPECT_EQ(std::string(face->reserved.begin(), face->reserved.end()), "RESERVED");
  EXPECT_EQ(face->visible, 1);
  EXPECT_EQ(face->opacity, 128);
  EXPECT_EQ(face->blendMode, 4);
  ASSERT_NE(face->image, nullptr);
  EXPECT_EQ(face->image->GetBounds(), CIntRect(0, 0, 2, 1));
  EXPECT_TRUE(face->image->HasAlpha());
  EXPECT_EQ(face->image->GetPixel(0, 0), 0x80112233u);
  EXPECT_EQ(face->image->GetPixel(1, 0), 0x00445566u);

  const CPsxLayer* body = m_image.GetLayer(2);
  EXPECT_EQ(body->kind, kPsxFolder);
  EXPECT_EQ(body->name, "body");
  EXPECT_EQ(body->visible, 0);
  EXPECT_EQ(body->opacity, 200);
  EXPECT_EQ(m_image.GetLayer(3), nullptr);
}

// A 2 x 1 picture layer occupies 4 + n + 16 + 8 + 1 + 1 + 4 + 4 + 4 + 1 + 8 bytes: one byte
// fewer is data that ends early.
TEST_F(PsxParse, PictureLayerRecordHasTheExactSize) {
  const SLayerSpec layer{kPsxPictureLayer, "ab", {}, 1, 255, 1, 2, 1, 1, {1, 2}};
  CByteWriter record;
  AppendLayer(record, layer);
  EXPECT_EQ(record.Size(), 4u + 3 + 16 + 8 + 1 + 1 + 4 + 4 + 4 + 1 + 8);

  Bytes file = MakePsx({layer});
  file.pop_back();
  EXPECT_THROW(Parse(file), CException_IO);
  EXPECT_EQ(m_image.GetLayerCount(), 1);  // the records read so far stay
}

// Header cases: wrong magic (code 1), wrong version (code 2), no layers, and a file that ends
// before its layer count.
TEST_F(PsxParse, ChecksMagicVersionAndCount) {
  EXPECT_EQ(Parse(PsxHeader(0, "PSXImagf").Get()), CPsxImage::kCodeBadMagic);
  EXPECT_EQ(Parse(PsxHeader(0, "PSXImage", 101).Get()), CPsxImage::kCodeBadVersion);
  EXPECT_EQ(Parse(PsxHeader(0).Get()), 0u);
  EXPECT_EQ(m_image.GetLayerCount(), 0);
  EXPECT_EQ(m_image.GetLayer(0), nullptr);

  Bytes twentyBytes = PsxHeader(0).Get();
  twentyBytes.resize(20);
  EXPECT_THROW(Parse(twentyBytes), CException_IO);
}

// Sizes read from the file are checked before anything is allocated: an empty or oversized layer
// is a format error (code 3), and one that announces more pixels than the file holds ends early
// without allocating them. A huge layer count is never trusted for an allocation.
TEST_F(PsxParse, RefusesLayerSizesTheFileCannotHold) {
  SLayerSpec layer{kPsxPictureLayer, "x", {}, 1, 255, 1, 0, 5, 0, {}};
  EXPECT_EQ(Parse(MakePsx({layer})), CPsxImage::kCodeBadLayerSize);
  layer.width = 100000;
  EXPECT_EQ(Parse(MakePsx({layer})), CPsxImage::kCodeBadLayerSize);
  layer.width = 8000;
  layer.height = 8000;
  EXPECT_THROW(Parse(MakePsx({layer})), CException_IO);

  CByteWriter manyLayers = PsxHeader(0xFFFFFFFFu);
  AppendLayer(manyLayers, {kPsxFolderEnd, "", {}, 1, 255, 1, 0, 0, 0, {}});
  EXPECT_THROW(Parse(manyLayers.Get()), CException_IO);
  EXPECT_EQ(m_image.GetLayerCount(), 2);
}

// A file that cannot be read shows the load warning with line 63 and the reader's code; answered
// Yes, the load returns 1 with no layers.
TEST(PsxLoad, UnreadableFileShowsTheLoadWarning) {
  auto& headless = platform::headless::InstallHeadless();
  ResetErrorReportFlags();
  test_support::CTemporaryFolder folder;
  CPsxImage image;
  EXPECT_EQ(image.Load(CFilePath((folder.Path() / "missing.psx").string())),
            CPsxImage::kUnreadable);
  EXPECT_EQ(image.GetLayerCount(), 0);
  const auto boxes = headless.messageBoxes.Shown();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Velmora! - Load Error");
  EXPECT_NE(boxes[0].text.find("KR07VX-1.0-10048-63 [00000"), std::string::npos);
  ResetErrorReportFlags();
}

}  // namespace
