// The frame redraw over a real tree: what a frame repaints on an 800 x 600 screen and which
// rectangles it presents, opaque decors hiding what lies below them, and far-away positions.

#include "decor/core/frame_redraw.h"

#include <gtest/gtest.h>

#include <climits>

#include "tests/decor/core/decor_test_support.h"

namespace {

using decor_test::AddShown;
using decor_test::CTestPicture;
using decor_test::CTestScreen;

constexpr std::uint32_t kWhite = CTestScreen::kWhite;
constexpr std::uint32_t kRed = CTestScreen::kRed;

struct SMoveCase {
  const char* name;
  int fromX, fromY, toX, toY;
  std::vector<CTestScreen::SPainted> painted;
  std::vector<CIntRect> presented;
};

const std::vector<SMoveCase>& MoveCases() {
  static const std::vector<SMoveCase> cases = {
      {"far move", 10, 10, 300, 200,
       {{{10, 10, 50, 50}, kWhite}, {{300, 200, 340, 240}, kRed}},
       {{10, 10, 50, 50}, {300, 200, 340, 240}}},
      {"overlapping move", 10, 10, 20, 10,
       {{{10, 10, 20, 50}, kWhite}, {{20, 10, 60, 50}, kRed}},
       {{10, 10, 60, 50}}},
      {"move across a cell edge", 80, 20, 90, 20,
       {{{80, 20, 90, 60}, kWhite}, {{90, 20, 130, 60}, kRed}},
       {{80, 20, 130, 60}}},
      {"no move", 10, 10, 10, 10, {}, {}},
  };
  return cases;
}

// How the frame before the checked one redrew the whole screen: the first frame of a stage, or
// a frame after the root was invalidated.
enum class EWholeScreen { FirstFrame, AfterInvalidate };

class MoveRedraw : public testing::TestWithParam<std::tuple<int, EWholeScreen>> {};

// A moved 40 x 40 child repaints exactly its old area (white) and its new one (red), and only
// those are presented, even when the frame before painted the whole screen: a child that was
// skipped while everything was due must still remember where it stood, or its old place stays
// red (the ghost image).
TEST_P(MoveRedraw, RepaintsOldAndNewPlaceOnly) {
  const SMoveCase& move = MoveCases()[std::get<0>(GetParam())];
  CTestScreen screen;
  CTestPicture* child =
      AddShown(*screen.root, "child", new CTestPicture(move.fromX, move.fromY, 0, screen.redPicture.get()));
  std::vector<CIntRect> presented = screen.Frame();
  ASSERT_EQ(presented, std::vector<CIntRect>{CIntRect(0, 0, 800, 600)});
  if (std::get<1>(GetParam()) == EWholeScreen::AfterInvalidate) {
    screen.root->InvalidateTree();
    ASSERT_EQ(screen.Frame(), std::vector<CIntRect>{CIntRect(0, 0, 800, 600)});
  }

  child->SetPosition(move.toX, move.toY);
  EXPECT_EQ(screen.Frame(), move.presented) << move.name;
  EXPECT_EQ(screen.Differences(move.painted), "") << move.name;

  // The next frame without change repaints nothing.
  EXPECT_EQ(screen.Frame(), std::vector<CIntRect>{}) << move.name;
  EXPECT_EQ(screen.Differences({}), "") << move.name;
}

INSTANTIATE_TEST_SUITE_P(Moves, MoveRedraw,
                         testing::Combine(testing::Range(0, 4),
                                          testing::Values(EWholeScreen::FirstFrame,
                                                          EWholeScreen::AfterInvalidate)));

}  // namespace
