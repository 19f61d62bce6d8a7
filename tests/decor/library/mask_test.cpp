// The mask decor: the alpha it takes from a mask with or without alpha channel, its size, where
// it is hit, and the end of the program when the mask cannot be loaded.

#include <gtest/gtest.h>

#include "decor/library/mask.h"
#include "platform/headless/headless_platform.h"
#include "raster/image_cache.h"
#include "tests/decor/library/group_test_support.h"
#include "tests/fatal_reports.h"

using decor_test::AddShown;
using decor_test::CTestScreen;
using group_test::RunFrame;

namespace {

// Columns of ten pixels: white, black, grey 128.
std::uint32_t GreyColumns(int x, int) {
  constexpr std::uint32_t kColumns[] = {0xFFFFFFFFu, 0xFF000000u, 0xFF808080u};
  return kColumns[x / 10];
}

// Two halves of ten pixels with their own colours and alphas.
std::uint32_t AlphaHalves(int x, int) { return x < 10 ? 0xFF336699u : 0x80FF00FFu; }

class MaskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::headless::InstallHeadless();
    GetImageCache().Clear();
    m_masks = picture_fixtures::WritePictureArchive(
        m_folder, "Masks",
        {{"grey.png", group_test::MakeColourPng(30, 10, false, GreyColumns)},
         {"alpha.png", group_test::MakeColourPng(20, 10, true, AlphaHalves)}});
  }
  void TearDown() override { GetImageCache().Clear(); }

  CFilePath Mask(const std::string& name) const { return CFilePath(m_masks + "/" + name); }
  CMask* AddMask(CDecor& parent, const std::string& name) {
    return AddShown(parent, "mask", new CMask(0, 0, 0, Mask(name), 1, 0));
  }

 private:
  test_support::CTemporaryFolder m_folder;
  std::string m_masks;
};

}  // namespace

// A mask without alpha gives its blue byte as alpha: white shows the child, black hides it, grey
// 128 shows it at alpha 128. The size is the mask's, not the child's.
TEST_F(MaskTest, GreyMaskWithoutAlpha) {
  CTestScreen screen;
  CMask* mask = AddMask(*screen.root, "grey.png");
  group_test::AddColor(*mask, "child", 0, 0, 100, 100, CTestScreen::kRed);
  RunFrame(screen);
  int width = 0, height = 0;
  mask->GetSize(width, height);
  EXPECT_EQ(width, 30);
  EXPECT_EQ(height, 10);
  const CSurface& picture = mask->GetPicture();
  EXPECT_TRUE(picture.HasAlpha());
  EXPECT_EQ(picture.GetPixel(5, 5), 0xFFFF0000u);
  EXPECT_EQ(picture.GetPixel(15, 5) >> 24, 0u);
  EXPECT_EQ(picture.GetPixel(25, 5), 0x80FF0000u);
  EXPECT_EQ(screen.screen.GetPixel(5, 5), CTestScreen::kRed);
  EXPECT_EQ(screen.screen.GetPixel(15, 5), CTestScreen::kWhite);
  const std::uint32_t grey = screen.screen.GetPixel(25, 5);
  EXPECT_EQ((grey >> 16) & 0xFFu, 0xFFu);
  EXPECT_NEAR(static_cast<int>(grey & 0xFFu), 127, 1);
  EXPECT_EQ(screen.screen.GetPixel(35, 5), CTestScreen::kWhite);
}

// A mask with alpha gives its alpha, and its own colours show where no child covers it.
TEST_F(MaskTest, MaskWithAlphaShowsItsColours) {
  CTestScreen screen;
  CMask* mask = AddMask(*screen.root, "alpha.png");
  group_test::AddColor(*mask, "child", 0, 0, 5, 10, CTestScreen::kRed);
  RunFrame(screen);
  const CSurface& picture = mask->GetPicture();
  EXPECT_EQ(picture.GetPixel(2, 5), 0xFFFF0000u);
  EXPECT_EQ(picture.GetPixel(7, 5), 0xFF336699u);
  EXPECT_EQ(picture.GetPixel(15, 5), 0x80FF00FFu);
}

// Over black nothing is hit; over white the child below, or else the mask; a grey value counts
// when it times the opacity exceeds 64 (128 x 0.5 = 64 does not, 128 x 65/128 = 65 does).
TEST_F(MaskTest, Hits) {
  CTestScreen screen;
  CMask* mask = AddMask(*screen.root, "grey.png");
  group_test::AddColor(*mask, "child", 0, 0, 5, 10, CTestScreen::kRed);
  struct SCase {
    double x, opacity;
    const char* path;
  };
  constexpr SCase kCases[] = {
      {2, 1.0, "mask/child"},   {7, 1.0, "mask"}, {15, 1.0, ""},
      {25, 1.0, "mask"},        {25, 0.5, ""},    {7, 0.5, "mask"},
      {25, 65.0 / 128, "mask"},
  };
  for (const SCase& c : kCases) {
    mask->SetOpacity(c.opacity);
    std::string path = "?";
    EXPECT_TRUE(screen.root->HitTestPath(c.x, 5, CTransform2D(), false, path));
    EXPECT_EQ(path, c.path) << c.x << " at " << c.opacity;
  }
}

// A mask that cannot be loaded, an empty path included, ends the program after the load box;
// released, the mask goes back to the image cache.
TEST_F(MaskTest, MissingMaskEndsTheProgram) {
  for (const std::string& name : {std::string("none.png"), std::string()}) {
    const CFilePath path = name.empty() ? CFilePath() : Mask(name);
    const auto reports = velmora_test::FatalReports([&] {
      CMask mask(0, 0, 0, path, 1, 0);
      mask.Prepare();
    });
    ASSERT_EQ(reports.size(), 1u) << name;
    EXPECT_NE(reports[0].find("20333-41"), std::string::npos) << reports[0];
  }
  CMask mask(0, 0, 0, Mask("grey.png"), 1, 0);
  mask.Start();
  EXPECT_EQ(GetImageCache().GetUseCount(Mask("grey.png")), 1);
  mask.ReleaseActions();
  EXPECT_EQ(GetImageCache().GetUseCount(Mask("grey.png")), 0);
}
