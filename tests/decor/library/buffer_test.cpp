// The buffer decor: when its picture renders, the three clear rules, one group opacity, the cut
// at its edge, one leaf for hits, its picture effect and the refusal of a picture that cannot be.

#include <gtest/gtest.h>

#include "decor/library/buffer.h"
#include "tests/decor/library/group_test_support.h"
#include "tests/fatal_reports.h"

using decor_test::AddShown;
using decor_test::CTestScreen;
using group_test::kBlack;
using group_test::kBlue;
using group_test::RunFrame;

namespace {

constexpr std::uint32_t kRgb = 0x00FFFFFFu;

CBuffer* AddBuffer(CDecor& parent, int x, int y, std::uint32_t clear = kBlack) {
  return AddShown(parent, "buffer", new CBuffer(x, y, 0, 100, 100, clear, 1, 0));
}

}  // namespace

// A child moving inside renders the picture once in the next frame, and the screen shows the
// new picture over the buffer's rectangle only; a frame without change renders nothing.
TEST(BufferTest, RendersOnlyWhenAChildChanged) {
  CTestScreen screen;
  CBuffer* buffer = AddBuffer(*screen.root, 10, 10);
  auto* child = AddShown(*buffer, "child",
                         new group_test::CCountingColor(0, 0, 0, 10, 10, CTestScreen::kRed));
  RunFrame(screen);
  EXPECT_EQ(child->draws, 1);
  EXPECT_TRUE(RunFrame(screen).empty());
  EXPECT_EQ(child->draws, 1);

  child->SetPosition(20, 0);
  RunFrame(screen);
  EXPECT_EQ(child->draws, 2);
  EXPECT_EQ(screen.Differences({{CIntRect(10, 10, 110, 110), kBlack},
                                {CIntRect(30, 10, 40, 20), CTestScreen::kRed}}),
            "");
  RunFrame(screen);
  EXPECT_EQ(child->draws, 2);
}

// The clear colour's alpha decides what the last render leaves: 255 clears to the colour, 0
// keeps it (trails), 128 pulls it toward the colour by half at each render. A new picture is
// transparent black.
TEST(BufferTest, ClearRules) {
  struct SCase {
    std::uint32_t clear;
    std::uint32_t trail;  // where the child was before it moved
    std::uint32_t empty;  // where no child drew, after two renders
  };
  constexpr SCase kCases[] = {
      {0xFF000000u, 0x000000u, 0x000000u},
      {0xFF336699u, 0x336699u, 0x336699u},
      {0x00FFFFFFu, 0xFF0000u, 0x000000u},
      {0x80FFFFFFu, 0xFE7F7Fu, 0xBEBEBEu},
  };
  for (const SCase& c : kCases) {
    CTestScreen screen;
    CBuffer* buffer = AddBuffer(*screen.root, 0, 0, c.clear);
    CColor* child = group_test::AddColor(*buffer, "child", 0, 0, 10, 10, CTestScreen::kRed);
    RunFrame(screen);
    child->SetPosition(50, 50);
    RunFrame(screen);
    const CSurface& picture = buffer->GetPicture();
    EXPECT_EQ(picture.GetPixel(5, 5) & kRgb, c.trail) << std::hex << c.clear;
    EXPECT_EQ(picture.GetPixel(90, 90) & kRgb, c.empty) << std::hex << c.clear;
    EXPECT_EQ(picture.GetPixel(55, 55) & kRgb, 0xFF0000u) << std::hex << c.clear;
  }
}

// At opacity 0.5 the group shows at one opacity: blue over red gives half blue over the white
// below, with no red showing through the blue; the black clear colour shows at half too.
TEST(BufferTest, OneGroupOpacity) {
  CTestScreen screen;
  CBuffer* buffer = AddBuffer(*screen.root, 0, 0);
  buffer->SetOpacity(0.5);
  group_test::AddColor(*buffer, "red", 0, 0, 20, 20, CTestScreen::kRed, 0);
  group_test::AddColor(*buffer, "blue", 10, 10, 20, 20, kBlue, 1);
  RunFrame(screen);
  const std::uint32_t overlap = screen.screen.GetPixel(15, 15);
  const std::uint32_t blueOnly = screen.screen.GetPixel(25, 25);
  EXPECT_EQ(overlap & kRgb, blueOnly & kRgb);
  EXPECT_EQ(blueOnly & 0xFFu, 0xFFu);
  const std::uint32_t half = (blueOnly >> 16) & 0xFFu;
  EXPECT_GE(half, 126u);
  EXPECT_LE(half, 129u);
  EXPECT_EQ((blueOnly >> 8) & 0xFFu, half);
  EXPECT_EQ(screen.screen.GetPixel(50, 50) & kRgb, half * 0x010101u);
}

// A child partly outside the picture is cut at its edge.
TEST(BufferTest, ChildCutAtTheEdge) {
  CTestScreen screen;
  CBuffer* buffer = AddBuffer(*screen.root, 0, 0);
  group_test::AddColor(*buffer, "child", 90, 0, 20, 20, CTestScreen::kRed);
  RunFrame(screen);
  EXPECT_EQ(screen.screen.GetPixel(95, 5), CTestScreen::kRed);
  EXPECT_EQ(screen.screen.GetPixel(99, 19), CTestScreen::kRed);
  EXPECT_EQ(screen.screen.GetPixel(105, 5), CTestScreen::kWhite);
}

// The buffer is hit as one leaf over its whole rectangle, children or not; "None" skips it.
TEST(BufferTest, HitAsOneLeaf) {
  CTestScreen screen;
  CBuffer* buffer = AddBuffer(*screen.root, 10, 10);
  group_test::AddColor(*buffer, "child", 0, 0, 10, 10, CTestScreen::kRed);
  struct SCase {
    double x, y;
    const char* path;
  };
  constexpr SCase kCases[] = {
      {15, 15, "buffer"}, {60, 60, "buffer"}, {109.5, 50, "buffer"}, {110.5, 50, ""}, {5, 5, ""},
  };
  const CTransform2D identity;
  for (const SCase& c : kCases) {
    std::string path = "?";
    EXPECT_TRUE(screen.root->HitTestPath(c.x, c.y, identity, false, path));
    EXPECT_EQ(path, c.path) << c.x << ", " << c.y;
  }
  buffer->SetHitMode(kHitNone);
  std::string path;
  screen.root->HitTestPath(15, 15, identity, false, path);
  EXPECT_EQ(path, "");
}

// A picture effect draws in place of the buffer, counts in the Effect channel and goes when
// finished; released, the buffer draws nothing until built again; a clone is not prepared.
TEST(BufferTest, EffectReleaseAndClone) {
  CTestScreen screen;
  CBuffer* buffer = AddBuffer(*screen.root, 0, 0);
  decor_test::CallLog log;
  decor_test::CFakePictureEffect effect(log, "fx", 100);
  buffer->RunAction(effect);
  EXPECT_TRUE(buffer->IsActionRunning(kChannelEffect));
  EXPECT_EQ(buffer->GetRestActionTime(kChannelAll), 100u);
  RunFrame(screen);
  EXPECT_EQ(screen.screen.GetPixel(50, 50), CTestScreen::kWhite);
  buffer->TickContent(100);
  EXPECT_FALSE(buffer->IsActionRunning(kChannelEffect));
  EXPECT_EQ(log, (decor_test::CallLog{"fx begin", "fx end"}));

  std::unique_ptr<CDecor> clone(buffer->Clone());
  auto& copy = static_cast<CBuffer&>(*clone);
  EXPECT_FALSE(copy.IsPrepared());
  EXPECT_FALSE(copy.GetPicture().IsAllocated());
  int width = 0, height = 0;
  copy.GetSize(width, height);
  EXPECT_EQ(width, 100);

  buffer->ReleaseActions();
  EXPECT_TRUE(buffer->IsPrepared());
  EXPECT_FALSE(buffer->GetPicture().IsAllocated());
  buffer->Start();
  CSurface target;
  target.CreateFilled(4, 4, CTestScreen::kWhite);
  buffer->Draw(target, CTransform2D(), nullptr);
  EXPECT_EQ(target.GetPixel(1, 1), CTestScreen::kWhite);
}

// A size that cannot be a picture is the "Graphic Error", checked at 1 x 1 and one step below.
TEST(BufferTest, SizeThatCannotBeAPicture) {
  struct SCase {
    int width, height;
    bool fails;
  };
  constexpr SCase kCases[] = {{1, 1, false}, {0, 10, true}, {10, 0, true}, {-5, 10, true}};
  for (const SCase& c : kCases) {
    const auto reports = velmora_test::FatalReports([&] {
      CBuffer buffer(0, 0, 0, c.width, c.height, kBlack, 1, 0);
      buffer.Prepare();
    });
    const std::vector<std::string> expected =
        c.fails ? std::vector<std::string>{"Graphic Error 20331-58"}
                : std::vector<std::string>{"no fatal error"};
    EXPECT_EQ(reports, expected) << c.width << " x " << c.height;
  }
}
