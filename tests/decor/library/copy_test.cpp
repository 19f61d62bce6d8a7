// The copy decor: the target drawn again at the copy's place and scale, live; the targets it
// refuses at Start; a target that goes away later; and two copies that show each other.

#include <gtest/gtest.h>

#include "decor/library/copy.h"
#include "raster/blit_kernels.h"
#include "tests/decor/library/group_test_support.h"
#include "tests/fatal_reports.h"
#include "tests/support/golden_pictures.h"

using decor_test::AddShown;
using decor_test::CTestScreen;
using group_test::CContextScreen;
using group_test::kBlue;
using group_test::RunFrame;

namespace {

CCopy* AddCopy(CDecor& parent, const std::string& name, int x, int y, const std::string& target) {
  return AddShown(parent, name, new CCopy(x, y, 0, target));
}

}  // namespace

// At scale 0.5 the copy shows its moved and rotated target upright at half size at its own
// place; a change of the target (an animation step) shows in the copy in the same frame.
TEST(CopyTest, ShowsTheTargetAtItsOwnPlace) {
  CContextScreen screen;
  CColor* target =
      group_test::AddColor(*screen.root, "target", 100, 100, 40, 20, CTestScreen::kRed);
  target->SetAngle(30.0);
  CCopy* copy = AddCopy(*screen.root, "copy", 400, 300, "target");
  copy->SetScale(0.5, 0.5);
  RunFrame(screen);
  struct SPoint {
    int x, y;
    std::uint32_t colour;
  };
  const SPoint kPoints[] = {{401, 301, CTestScreen::kRed},
                            {418, 308, CTestScreen::kRed},
                            {422, 305, CTestScreen::kWhite},
                            {405, 312, CTestScreen::kWhite},
                            {398, 305, CTestScreen::kWhite}};
  for (const SPoint& p : kPoints) {
    EXPECT_EQ(screen.screen.GetPixel(p.x, p.y), p.colour) << p.x << ", " << p.y;
  }
  target->SetColor(static_cast<std::int32_t>(kBlue));
  RunFrame(screen);
  EXPECT_EQ(screen.screen.GetPixel(410, 305), kBlue);
}

// A hidden target shows nothing in the copy.
TEST(CopyTest, HiddenTargetShowsNothing) {
  CContextScreen screen;
  CColor* target = group_test::AddColor(*screen.root, "target", 0, 0, 20, 20, CTestScreen::kRed);
  target->SetVisible(false, false);
  CCopy* copy = AddCopy(*screen.root, "copy", 400, 300, "target");
  RunFrame(screen);
  EXPECT_EQ(screen.screen.GetPixel(405, 305), CTestScreen::kWhite);
  EXPECT_FALSE(copy->HasContent(CTransform2D()));
}

// Start refuses a target that cannot be found, the copy itself and its ancestors (the empty
// path names the root, an ancestor).
TEST(CopyTest, RefusedTargets) {
  const char* const kTargets[] = {"", ".", "missing", "group", "group/copy"};
  for (const char* target : kTargets) {
    const auto reports = velmora_test::FatalReports([&] {
      CContextScreen screen;
      CDecor* group = AddShown(*screen.root, "group", new CNode(0, 0, 0));
      AddCopy(*group, "copy", 0, 0, target);
    });
    ASSERT_EQ(reports.size(), 1u) << target;
    EXPECT_EQ(reports[0].rfind("Internal Error 20335-", 0), 0u) << target << ": " << reports[0];
  }
}

// A target removed after Start leaves a copy that draws nothing and hits nothing, frame after
// frame, without touching the removed decor.
TEST(CopyTest, RemovedTargetShowsNothing) {
  CContextScreen screen;
  CColor* target = group_test::AddColor(*screen.root, "target", 0, 0, 20, 20, CTestScreen::kRed);
  CCopy* copy = AddCopy(*screen.root, "copy", 400, 300, "target");
  RunFrame(screen);
  EXPECT_EQ(screen.screen.GetPixel(405, 305), CTestScreen::kRed);
  screen.root->RemoveChild(target);
  screen.root->PurgeRemoved();
  RunFrame(screen);
  EXPECT_EQ(screen.screen.GetPixel(405, 305), CTestScreen::kWhite);
  for (int frame = 0; frame < 10; ++frame) EXPECT_TRUE(RunFrame(screen).empty());
  EXPECT_EQ(copy->FindTarget(), nullptr);
  EXPECT_FALSE(copy->HitTestSelf(405, 305, CTransform2D(), true));
  CIntRect bounds(1, 1, 2, 2);
  copy->GetDrawBounds(bounds);
  EXPECT_TRUE(bounds.IsEmpty());
}

// Copy A under Q shows P, copy B under P shows Q: each copy met again inside its own walk shows
// nothing, so drawing, hits and bounds end, and the frame equals its golden.
TEST(CopyTest, CopiesShowingEachOther) {
  CContextScreen screen;
  CDecor* p = AddShown(*screen.root, "P", new CNode(20, 20, 0));
  CDecor* q = AddShown(*screen.root, "Q", new CNode(20, 100, 0));
  group_test::AddColor(*p, "red", 0, 0, 30, 30, CTestScreen::kRed);
  group_test::AddColor(*q, "blue", 0, 0, 30, 30, kBlue);
  CCopy* b = AddCopy(*p, "B", 40, 0, "Q");
  CCopy* a = AddCopy(*q, "A", 40, 0, "P");
  RunFrame(screen);
  std::string path;
  EXPECT_TRUE(screen.root->HitTestPath(65, 25, CTransform2D(), false, path));
  EXPECT_EQ(path, "P/B");
  CIntRect bounds;
  a->GetDrawBounds(bounds);
  EXPECT_FALSE(bounds.IsEmpty());
  EXPECT_TRUE(b->HasContent(CTransform2D()));

  CSurface corner;
  corner.Create(200, 150);
  const CIntRect part(0, 0, 200, 150);
  BlitNormal(corner, 0, 0, screen.screen, &part, nullptr);
  EXPECT_EQ(velmora_test::CompareWithGolden(corner, "decor/library/goldens/copy_cycle.png"), "");
}
