// The Transit and UniversalTransit effects on a picture decor: the cross-fade and its end, the
// second picture's place in the image cache, a missing file and one too large, the mask wipe at
// its end, and what the commands refuse.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "actions/transform_action.h"
#include "actions/transit_action.h"
#include "decor/core/decor_kind.h"
#include "foundation/error_dialogs.h"
#include "foundation/text_encoding.h"
#include "platform/headless/headless_platform.h"
#include "raster/image_bmp.h"
#include "raster/image_cache.h"
#include "raster/image_png.h"
#include "raster/image_tga.h"
#include "raster/surface.h"
#include "tests/actions/effect_command_refusals.h"
#include "tests/decor/core/decor_test_support.h"
#include "tests/raster/picture_fixtures.h"
#include "tests/support/script_packs.h"
#include "tools/effect_pictures/effect_pictures.h"

namespace {

using decor_test::AddShown;
using decor_test::CFakeContext;
using decor_test::CTestPicture;

constexpr int kPictureSide = 8;
constexpr std::uint32_t kFirst = 0xFF000000u;
constexpr std::uint32_t kSecond = 0xFFC8C8C8u;
constexpr std::uint32_t kBackground = 0xFF123456u;
const CTransform2D kUnmoved;

// A pack holding the second picture "B.bmp", the mask "Mask.bmp" (left half dark, right half
// light) and "Huge.png", "Huge.bmp" and "Huge.tga", larger than the engine holds; answers the
// folder.
std::string WritePictures() {
  static int packs = 0;
  const std::string folder = "TransitPictures" + std::to_string(++packs);
  CSurface second;
  second.CreateFilled(kPictureSide, kPictureSide, kSecond);
  CSurface mask;
  mask.CreateFilled(kPictureSide, kPictureSide, 0xFF000000u);
  for (int y = 0; y < kPictureSide; ++y) {
    for (int x = kPictureSide / 2; x < kPictureSide; ++x) mask.GetPixels()[y * kPictureSide + x] = 0xFFFFFFFFu;
  }
  velmora_test::CPackMembers members{{"B.bmp", EncodeBmp24(second)},
                                     {"Mask.bmp", EncodeBmp24(mask)}};
  for (const char* extension : {"png", "bmp", "tga"}) {
    const picture_fixtures::Bytes huge = picture_fixtures::TooLargePicture(extension);
    members.emplace_back(std::string("Huge.") + extension, std::string(huge.begin(), huge.end()));
  }
  velmora_test::WriteScriptPack(folder, members);
  return folder;
}

struct CTransitScene {
  CTransitScene() {
    platform::headless::InstallHeadless();
    ResetErrorReportFlags();
    first->CreateFilled(kPictureSide, kPictureSide, kFirst);
    root.Start();
    root.Appear();
    picture = AddShown(root, "picture", new CTestPicture(0, 0, 0, first.get()));
    picture->SetContext(&context);
  }
  CFilePath File(const char* name) const { return CFilePath(folder + "\\" + name); }
  std::uint32_t Frame(unsigned elapsedMs) {
    root.EndFrame();
    root.Tick(elapsedMs);
    CSurface target;
    target.CreateFilled(kPictureSide, kPictureSide, kBackground);
    picture->Draw(target, kUnmoved, nullptr);
    // Pictures read from files may leave the alpha byte of what they draw unset.
    return target.GetPixel(1, 1) | 0xFF000000u;
  }

  std::string folder = WritePictures();
  std::unique_ptr<CSurface> first = std::make_unique<CSurface>();
  CFakeContext context;
  CNode root{0, 0, 0};
  CTestPicture* picture = nullptr;
};

// Each channel of a pixel within one step of the expected one.
bool Near(std::uint32_t pixel, std::uint32_t expected) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = static_cast<int>((pixel >> shift) & 0xFF);
    const int b = static_cast<int>((expected >> shift) & 0xFF);
    if (std::abs(a - b) > 1) return false;
  }
  return true;
}

}  // namespace

// Half way the two pictures mix evenly; at the end the decor keeps the second picture, and a
// Transform in its place gives that picture back to the cache.
TEST(TransitAction, CrossFadesAndKeepsTheSecondPicture) {
  CTransitScene scene;
  CTransitAction transit(100, scene.File("B.bmp"), 0.0, 1.0, nullptr);
  scene.picture->RunAction(transit);
  EXPECT_EQ(GetImageCache().GetUseCount(scene.File("B.bmp")), 1);
  EXPECT_EQ(scene.Frame(0), kFirst);
  EXPECT_TRUE(Near(scene.Frame(50), 0xFF646464u)) << std::hex << scene.Frame(0);
  for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(scene.Frame(50), kSecond) << frame;
  EXPECT_TRUE(scene.context.endedChannels.empty());
  CTransformAction transform(0, "LinearDown", 0.0, 0.0, nullptr);
  scene.picture->RunAction(transform);
  EXPECT_EQ(GetImageCache().GetUseCount(scene.File("B.bmp")), 0);
  EXPECT_EQ(scene.context.endedChannels, std::vector<int>{kChannelEffect});
}

// A second picture that cannot be loaded shows the load warning, and the decor draws nothing
// while the effect holds it.
TEST(TransitAction, MissingPictureDrawsNothing) {
  CTransitScene scene;
  auto& boxes = platform::headless::InstallHeadless().messageBoxes;
  boxes.QueueAnswer(platform::MessageBoxAnswer::Yes);
  CTransitAction transit(100, scene.File("Missing.bmp"), 0.0, 1.0, nullptr);
  scene.picture->RunAction(transit);
  const std::vector<platform::MessageBoxRequest> shown = boxes.Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].caption.find("Load Error"), std::string::npos);
  EXPECT_NE(shown[0].text.find("20178"), std::string::npos) << shown[0].text;
  EXPECT_NE(shown[0].text.find("87"), std::string::npos) << shown[0].text;
  EXPECT_EQ(scene.Frame(50), kBackground);
  ResetErrorReportFlags();
}

// A second picture or mask larger than the engine holds is reported by either command as too
// large, with its reader's own code, as a picture decor reports it; a missing one keeps the words
// of a file that cannot be opened.
TEST(TransitAction, PictureTooLargeIsReportedAsSuch) {
  CTransitScene scene;
  const std::string tooLarge = ShiftJisFromUtf8("画像が大きすぎるため開けません\n");
  const std::string cannotOpen = ShiftJisFromUtf8("ファイルを開けません\n");
  const struct {
    const char* file;
    const std::string& words;
    int code;  // the box's code
  } kPictures[] = {
      {"Huge.png", tooLarge, kPngTooLarge},
      {"Huge.bmp", tooLarge, kBmpTooLarge},
      {"Huge.tga", tooLarge, kTgaTooLarge},
      {"Missing.png", cannotOpen, 0},
  };
  for (const auto& c : kPictures) {
    for (const bool universal : {false, true}) {
      SCOPED_TRACE(std::string(c.file) + (universal ? " as a mask" : " as a second picture"));
      // The question answered Yes silences later ones.
      ResetErrorReportFlags();
      auto& boxes = platform::headless::InstallHeadless().messageBoxes;
      std::unique_ptr<CAction> effect;
      if (universal) {
        effect = std::make_unique<CUniversalTransitAction>(100, scene.File(c.file), 16, 0.0, 1.0,
                                                           nullptr);
      } else {
        effect = std::make_unique<CTransitAction>(100, scene.File(c.file), 0.0, 1.0, nullptr);
      }
      scene.picture->RunAction(*effect);
      const std::vector<platform::MessageBoxRequest> shown = boxes.Shown();
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].caption, "Velmora! - Load Error");
      EXPECT_EQ(shown[0].text.rfind(c.words, 0), 0u) << shown[0].text;
      char code[32];
      std::snprintf(code, sizeof code, "-%d-87 [%08X]", universal ? 20180 : 20178, c.code);
      EXPECT_NE(shown[0].text.find(code), std::string::npos) << shown[0].text;
    }
  }
  ResetErrorReportFlags();
}

// Wiped all the way, the picture is neither drawn nor hit; back at 0 it is both.
TEST(TransitAction, UniversalTransitAtItsEnds) {
  CTransitScene scene;
  scene.picture->SetHitMode(kHitRect);
  CUniversalTransitAction wiped(0, scene.File("Mask.bmp"), 16, 1.0, 1.0, nullptr);
  scene.picture->RunAction(wiped);
  EXPECT_EQ(scene.Frame(16), kBackground);
  EXPECT_FALSE(scene.picture->HitTestSelf(2.5, 2.5, kUnmoved, false));
  CUniversalTransitAction whole(0, scene.File("Mask.bmp"), 16, 0.0, 0.0, nullptr);
  scene.picture->RunAction(whole);
  EXPECT_EQ(scene.Frame(16), kFirst);
  EXPECT_TRUE(scene.picture->HitTestSelf(2.5, 2.5, kUnmoved, false));
}

// The commands' values are checked when the script is compiled.
TEST(TransitAction, CommandRefusals) {
  struct CCase {
    const char* line;
    const char* refusal;
  };
  const CCase kCases[] = {
      {R"(Transit(image = "B.bmp", time = 100);)", ""},
      {R"(Transit(image = "B.bmp", end = 101%);)", "Internal Error 20178-18"},
      {R"(UniversalTransit(mask = "M.bmp", fade = 1);)", ""},
      {R"(UniversalTransit(mask = "M.bmp", fade = 255);)", ""},
      {R"(UniversalTransit(mask = "M.bmp", fade = 0);)", "Internal Error 20180-20"},
      {R"(UniversalTransit(mask = "M.bmp", fade = 256);)", "Internal Error 20180-20"},
      {R"(UniversalTransit(mask = "M.bmp", begin = 120%);)", "Internal Error 20180-18"},
  };
  for (const CCase& c : kCases) EXPECT_EQ(effect_test::CompileRefusal(c.line), c.refusal) << c.line;
}
