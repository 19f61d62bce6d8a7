// The Move action: where its targets put a decor, how it steps, and the direction of motion.

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "actions/enter_action.h"
#include "actions/move_action.h"
#include "decor/library/color.h"
#include "tests/fatal_reports.h"

namespace {

CVariant Word(const char* text) {
  CVariant value;
  value.SetString(text);
  return value;
}

// A 100 x 50 decor at (x, 0) under an 800 x 600 parent that hands its transform down.
struct CScene {
  CColor parent{0, 0, 0, 800, 600, 0xFFFFFFFFu, 1};
  CColor* decor = new CColor(0, 0, 0, 100, 50, 0xFF000000u, 1);
  explicit CScene(double x = 0.0) {
    parent.Start();
    parent.AddChild("d", decor);
    decor->Start();
    decor->SetPosition(x, 0.0);
  }
  double MoveX(const CVariant& target, bool relative = false) {
    CMoveAction move(0, target, Word("Intact"), relative, false, 1, false, nullptr);
    decor->RunAction(move);
    double x = 0.0, y = 0.0;
    decor->GetPosition(x, y);
    return x;
  }
};

}  // namespace

// The words and numbers of the horizontal target, from the decor's size and origin and the
// reference's size; words ignore the relative flag, numbers and percents add to the start with
// it.
TEST(MoveActionTest, EndPositions) {
  struct CCase {
    CVariant target;
    bool relative;
    double start;
    double end;
  };
  const CCase kCases[] = {
      {Word("InRight"), false, 0, 700},          {Word("OutRight"), false, 0, 800},
      {Word("OnRight"), false, 0, 750},          {Word("Center"), false, 0, 350},
      {Word("OutLeft"), false, 0, -100},         {Word("InLeft"), false, 30, 0},
      {Word("OnLeft"), false, 0, -50},           {Word("Intact"), false, 30, 30},
      {Word("Center"), true, 100, 350},          {MakePercentVariant(50), true, 100, 500},
      {MakePercentVariant(50), false, 100, 400}, {MakeIntVariant(7), true, 100, 107},
      {MakeFloatVariant(2.5), false, 100, 2.5},
  };
  for (const CCase& c : kCases) {
    CScene scene(c.start);
    EXPECT_DOUBLE_EQ(scene.MoveX(c.target, c.relative), c.end)
        << c.target.ToString() << " from " << c.start;
  }
  CScene centred;
  centred.decor->SetOrigin(50.0, 0.0);
  EXPECT_DOUBLE_EQ(centred.MoveX(Word("Center")), 400.0);

  CScene vertical;
  CMoveAction middle(0, Word("Intact"), Word("Middle"), false, false, 1, false, nullptr);
  vertical.decor->RunAction(middle);
  double x = 0.0, y = 0.0;
  vertical.decor->GetPosition(x, y);
  EXPECT_DOUBLE_EQ(y, 275.0);
}

// Measured with its descendants, a decor whose child reaches 40 pixels to its left is placed
// so that the child touches the left edge.
TEST(MoveActionTest, AllMeasuresTheSubtree) {
  CScene scene(200.0);
  auto* child = new CColor(-40, 0, 0, 10, 10, 0xFF000000u, 1);
  scene.decor->AddChild("c", child);
  child->Start();
  CMoveAction move(0, Word("InLeft"), Word("Intact"), false, false, 1, true, nullptr);
  scene.decor->RunAction(move);
  double x = 0.0, y = 0.0;
  scene.decor->GetPosition(x, y);
  EXPECT_DOUBLE_EQ(x, 40.0);
}

// A move with pitch 100 over 1000 ms moves in ten jumps and ends on its target; a timed move
// writes the direction of motion, one of time 0 leaves it alone; an unknown word is an internal
// error when the move begins.
TEST(MoveActionTest, StepsAndDirection) {
  CScene scene;
  CMoveAction move(1000, MakeIntVariant(500), MakeIntVariant(-500), false, false, 100, false,
                   nullptr);
  scene.decor->RunAction(move);
  EXPECT_DOUBLE_EQ(scene.decor->GetMoveDirection(), 45.0);
  std::set<double> places;
  for (int tick = 0; tick < 100; ++tick) {
    scene.decor->Tick(10);
    double x = 0.0, y = 0.0;
    scene.decor->GetPosition(x, y);
    places.insert(x);
  }
  EXPECT_EQ(places.size(), 11u);  // the start and ten jumps
  EXPECT_EQ(*places.rbegin(), 500.0);
  EXPECT_FALSE(scene.decor->IsActionRunning(kChannelMove));

  CScene still;
  still.decor->SetMoveDirection(12.0);
  still.MoveX(MakeIntVariant(300));
  EXPECT_DOUBLE_EQ(still.decor->GetMoveDirection(), 12.0);
  EXPECT_EQ(velmora_test::FatalReports([&] { still.MoveX(Word("Top")); }),
            std::vector<std::string>{"Internal Error 20228-191"});
}

// An instant Enter shows a hidden decor (with "Group" its descendants too) within the command;
// on a decor already shown it does nothing and leaves no action running.
TEST(EnterActionTest, InstantEnterShows) {
  CScene scene;
  auto* child = new CColor(0, 0, 0, 10, 10, 0xFF000000u, 1);
  scene.decor->AddChild("c", child);
  child->Start();
  CEnterAction group(500, kPresetInstant, true, nullptr);
  scene.decor->RunAction(group);
  EXPECT_TRUE(scene.decor->IsShown());
  EXPECT_TRUE(child->IsShown());
  EXPECT_FALSE(scene.decor->IsActionRunning(kChannelEffect));
  EXPECT_FALSE(scene.decor->IsExtraTransformEnabled());
  scene.decor->RunAction(group);
  EXPECT_FALSE(scene.decor->IsActionRunning(kChannelAll));
  EXPECT_EQ(ParseMotionPreset("Instant"), kPresetInstant);
  EXPECT_EQ(ParseMotionPreset("instant"), 0);
}
