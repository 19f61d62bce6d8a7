// The frame decor: its window and border take the picture's size, the window clips the frame's
// content, and a frame without a picture has empty children.

#include <gtest/gtest.h>

#include "decor/library/color.h"
#include "decor/library/frame.h"
#include "decor/library/outline.h"
#include "decor/library/window_decor.h"
#include "foundation/error_dialogs.h"
#include "platform/headless/headless_platform.h"
#include "raster/image_cache.h"
#include "raster/image_png.h"
#include "raster/surface.h"
#include "tests/raster/picture_fixtures.h"

namespace {

constexpr std::uint32_t kBlue = 0xFF2040C0u;
constexpr std::uint32_t kGreen = 0xFF00FF00u;

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::headless::InstallHeadless();
    GetImageCache().Clear();
    CSurface picture;
    picture.CreateFilled(300, 200, kBlue);
    std::vector<unsigned char> png;
    EncodePng(picture, png);
    m_pictures = picture_fixtures::WritePictureArchive(m_folder, "Pictures", {{"card.png", png}});
  }
  void TearDown() override {
    GetImageCache().Clear();
    // A load warning answered here must not keep later tests from being asked.
    ResetErrorReportFlags();
  }

  std::unique_ptr<CFrame> ShownFrame(const std::string& name) {
    auto frame =
        std::make_unique<CFrame>(0, 0, 0, CFilePath(m_pictures + "/" + name), 1, 0, kOutlineFade,
                                 0xFFFFFFFFu, 12, kOutlinePartAll, 1, 0, false);
    frame->Start();
    frame->Appear();
    return frame;
  }

 private:
  test_support::CTemporaryFolder m_folder;
  std::string m_pictures;
};

void ExpectSize(CDecor* decor, int width, int height) {
  ASSERT_NE(decor, nullptr);
  int w = -1, h = -1;
  decor->GetSize(w, h);
  EXPECT_EQ(w, width);
  EXPECT_EQ(h, height);
}

}  // namespace

// A 300 x 200 picture gets a shown 300 x 200 "Window" and above it a shown white "Fade"
// "Outline" 12 pixels wide.
TEST_F(FrameTest, ChildrenTakeThePictureSize) {
  auto frame = ShownFrame("card.png");
  EXPECT_EQ(frame->GetKind(), kDecorFrame);
  CDecor* window = frame->FindDescendant("Window");
  CDecor* outline = frame->FindDescendant("Outline");
  ExpectSize(window, 300, 200);
  ExpectSize(outline, 300, 200);
  EXPECT_EQ(window->GetKind(), kDecorWindow);
  EXPECT_EQ(outline->GetKind(), kDecorOutline);
  EXPECT_TRUE(window->IsShown());
  EXPECT_TRUE(outline->IsShown());
  EXPECT_EQ(frame->GetZOrder().back(), outline);
  ExpectSize(outline->FindDescendant("Top"), 300, 12);
  EXPECT_TRUE(outline->FindDescendant("Top")->IsShown());

  CSurface target;
  target.CreateFilled(340, 240, 0xFF000000u);
  CTransform2D shift;
  shift.matrix.m20 = shift.matrix.m21 = 20;
  frame->Draw(target, shift, nullptr);
  auto rgb = [&](int x, int y) { return target.GetPixel(x, y) & 0xFFFFFFu; };
  EXPECT_EQ(rgb(170, 120), kBlue & 0xFFFFFFu);
  // One pixel above the picture the white border has its strongest alpha, 221, over black.
  EXPECT_EQ(rgb(170, 19), 0xDCDCDCu);
  EXPECT_EQ(rgb(170, 7), 0u);
}

// A child of "Window" larger than the picture is cut at the picture's edge.
TEST_F(FrameTest, WindowClipsTheContent) {
  auto frame = ShownFrame("card.png");
  auto* content = new CColor(-50, -50, 0, 500, 400, kGreen, 1);
  frame->FindDescendant("Window")->AddChild("content", content);
  content->Start();
  content->Appear();
  CSurface target;
  target.CreateFilled(400, 300, 0xFF000000u);
  frame->Draw(target, CTransform2D(), nullptr);
  EXPECT_EQ(target.GetPixel(150, 100), kGreen);
  EXPECT_EQ(target.GetPixel(299, 199), kGreen);
  EXPECT_EQ(target.GetPixel(350, 100), 0xFF000000u);
  EXPECT_EQ(target.GetPixel(150, 250), 0xFF000000u);
}

// A picture that cannot be loaded leaves the frame 0 x 0, and its window and border too.
TEST_F(FrameTest, MissingPictureGivesEmptyChildren) {
  auto frame = ShownFrame("none.png");
  ExpectSize(frame.get(), 0, 0);
  ExpectSize(frame->FindDescendant("Window"), 0, 0);
  ExpectSize(frame->FindDescendant("Outline"), 0, 0);
}
