// The group decors inside a running stage: a buffer and a live copy of it, drawn by the stage's
// own frame redraw, follow a child that moves inside the buffer.

#include <gtest/gtest.h>

#include "decor/library/buffer.h"
#include "decor/library/copy.h"
#include "tests/decor/library/group_test_support.h"
#include "tests/support/stage_runner.h"

// The stage presents the buffer and its copy, and both show the child's new place in the next
// frame; the presented area is the two rectangles, not the whole screen.
TEST(StageGroupsTest, BufferAndCopyFollowAMovingChild) {
  velmora_test::CStageRunner runner;
  CDecor* root = runner.Start(velmora_test::EmptyStage()).GetRootDecor();
  auto* buffer = decor_test::AddShown(*root, "group",
                                      new CBuffer(0, 0, 0, 100, 100, group_test::kBlack, 1, 0));
  CColor* child = group_test::AddColor(*buffer, "child", 0, 0, 10, 10, 0xFFFF0000u);
  decor_test::AddShown(*root, "copy", new CCopy(200, 0, 0, "group"));
  CSurface screen;
  screen.CreateFilled(800, 600, 0);
  runner.RunFrame(16);
  runner.DrawFrame(screen);
  EXPECT_EQ(screen.GetPixel(5, 5), 0xFFFF0000u);
  EXPECT_EQ(screen.GetPixel(205, 5), 0xFFFF0000u);
  EXPECT_EQ(screen.GetPixel(250, 50) & 0x00FFFFFFu, 0u);

  child->SetPosition(50, 50);
  runner.RunFrame(16);
  const std::vector<CIntRect> presented = runner.DrawFrame(screen);
  EXPECT_EQ(screen.GetPixel(5, 5) & 0x00FFFFFFu, 0u);
  EXPECT_EQ(screen.GetPixel(255, 55), 0xFFFF0000u);
  EXPECT_EQ(screen.GetPixel(55, 55), 0xFFFF0000u);
  CIntRect all;
  for (const CIntRect& rect : presented) UnionRect(all, all, rect);
  EXPECT_EQ(all, CIntRect(0, 0, 300, 100));
}
