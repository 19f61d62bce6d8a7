// The jittering, pursuing and direction-following motions, and their commands.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "actions/position_actions.h"
#include "decor/core/stage.h"
#include "decor/library/color.h"
#include "foundation/random.h"
#include "tests/actions/action_test_support.h"
#include "tests/decor/library/control_scenes.h"
#include "tests/fatal_reports.h"
#include "tests/support/stage_runner.h"

namespace {

using CLines = std::vector<std::string>;

// A started 20 x 20 colour decor at (x, y).
struct CDot {
  CColor decor{0, 0, 0, 20, 20, 0xFF000000u, 1};
  explicit CDot(double x = 0.0, double y = 0.0) {
    decor.Start();
    decor.SetPosition(x, y);
  }
  double X() const {
    double x = 0.0, y = 0.0;
    decor.GetPosition(x, y);
    return x;
  }
  double Y() const {
    double x = 0.0, y = 0.0;
    decor.GetPosition(x, y);
    return y;
  }
};

}  // namespace

// The horizontal offsets a Shake draws stay within its range, about half each way; an interval
// of 0 and a negative range are taken as 1 and 0. A Move that replaces it starts from the place
// held when the Shake began.
TEST(ShakeActionTest, RangesAndReplacement) {
  struct CCase {
    int range;
    int interval;
    int low;
    int high;
  };
  constexpr CCase kCases[] = {
      {10, 50, -5, 5}, {5, 50, -2, 3}, {0, 50, 0, 0}, {-4, 0, 0, 0}, {1, -3, 0, 1},
  };
  CrtSrand(7);
  for (const CCase& c : kCases) {
    CDot dot(100.0, 50.0);
    CShakeAction shake(c.range, c.range, c.interval);
    dot.decor.RunAction(shake);
    EXPECT_EQ(dot.decor.GetRestActionTime(kChannelMove), 0xFFFFFFFFu);
    int low = 0, high = 0;
    for (int frame = 0; frame < 500; ++frame) {
      dot.decor.StepActions(10);
      low = std::min(low, static_cast<int>(dot.X() - 100.0));
      high = std::max(high, static_cast<int>(dot.X() - 100.0));
    }
    EXPECT_EQ(low, c.low) << c.range;
    EXPECT_EQ(high, c.high) << c.range;
    EXPECT_TRUE(dot.decor.IsActionRunning(kChannelMove));
    CMoveAction stay(0, MakeIntVariant(0), MakeIntVariant(0), true, true, 1, false, nullptr);
    dot.decor.RunAction(stay);
    EXPECT_EQ(dot.X(), 100.0);
    EXPECT_EQ(dot.Y(), 50.0);
  }
}

// A MoveShake of interval 50 draws on its first step and then every 50 ms only, and stands
// exactly on its target at the end; with save, one ended early stands on its way.
TEST(MoveShakeActionTest, DrawsAndEnds) {
  CrtSrand(3);
  CDot dot;
  CMoveShakeAction shake(1000, MakeIntVariant(1000), MakeStringVariant("Intact"), false, false, 10,
                         10, 0, 0, 50, false, nullptr);
  dot.decor.RunAction(shake);
  EXPECT_NE(dot.X(), 0.0);  // drawn on the first step
  double offset = dot.X();
  for (int ms = 10; ms < 1000; ms += 10) {
    dot.decor.StepActions(10);
    const double now = dot.X() - ms;
    if (ms % 50 != 0) {
      EXPECT_EQ(now, offset) << ms;
    }
    EXPECT_LE(std::abs(now), 10.0);
    offset = now;
  }
  dot.decor.StepActions(10);
  EXPECT_EQ(dot.X(), 1000.0);
  EXPECT_EQ(dot.Y(), 0.0);
  EXPECT_FALSE(dot.decor.IsActionRunning(kChannelMove));

  CDot saved;
  CMoveShakeAction keep(1000, MakeIntVariant(1000), MakeStringVariant("Intact"), false, false, 10,
                        10, 0, 0, 50, true, nullptr);
  saved.decor.RunAction(keep);
  saved.decor.StepActions(300);
  saved.decor.ReleaseActions();
  EXPECT_EQ(saved.X(), 300.0);

  struct CRefusal {
    int widthBegin, widthEnd, heightBegin, heightEnd, interval;
    const char* report;
  };
  constexpr CRefusal kRefusals[] = {
      {0, 0, 0, 0, 0, "Internal Error 20230-16"},  {-1, 0, 0, 0, 1, "Internal Error 20230-17"},
      {0, -1, 0, 0, 1, "Internal Error 20230-18"}, {0, 0, -1, 0, 1, "Internal Error 20230-19"},
      {0, 0, 0, -1, 1, "Internal Error 20230-20"},
  };
  for (const CRefusal& r : kRefusals) {
    EXPECT_EQ(velmora_test::FatalReports([&] {
                CMoveShakeAction(0, MakeStringVariant("Intact"), MakeStringVariant("Intact"), false,
                                 false, r.widthBegin, r.widthEnd, r.heightBegin, r.heightEnd,
                                 r.interval, false, nullptr);
              }),
              CLines{r.report});
  }
}

// At speed 100 the angle turns 1 degree per whole 10 ms past the first and snaps onto the
// direction when within a degree; "Instant" follows at once, with the offset.
TEST(RotateDirectiveActionTest, TurnsTowardsTheDirection) {
  CDot dot;
  dot.decor.SetMoveDirection(10.5);
  CRotateDirectiveAction turn(0.0, false, 100.0);
  dot.decor.RunAction(turn);
  dot.decor.StepActions(10);
  EXPECT_EQ(dot.decor.GetAngle(), 0.0);
  dot.decor.StepActions(50);
  EXPECT_DOUBLE_EQ(dot.decor.GetAngle(), 5.0);
  dot.decor.StepActions(60);
  EXPECT_DOUBLE_EQ(dot.decor.GetAngle(), 10.5);
  // The shorter way round: from 10.5 to 350 goes down.
  dot.decor.SetMoveDirection(350.0);
  dot.decor.StepActions(20);
  EXPECT_DOUBLE_EQ(dot.decor.GetAngle(), 8.5);
  EXPECT_TRUE(dot.decor.IsActionRunning(kChannelRotate));

  CRotateDirectiveAction instant(15.0, true, 0.0);
  dot.decor.RunAction(instant);
  EXPECT_DOUBLE_EQ(dot.decor.GetAngle(), 365.0);
}

TEST(PositionCommandsTest, CompileChecks) {
  struct CCase {
    const char* body;
    const char* report;
  };
  const CCase kCases[] = {
      {"RotateDirective(speed = 50%);", "Sintax Error 20505-174"},
      {"RotateDirective(speed = \"Fast\");", "Sintax Error 20505-170"},
      {"RotateDirective(speed = 2.5, offset = 90.0);", "no fatal error"},
      {"MoveShake(x = 5, relative = \"y\");", "no fatal error"},
      {"MoveShake(x = 5, relative = \"sx\");", "Sintax Error 20505-150"},
      {"MoveShake(interval = 0);", "Internal Error 20230-16"},
      {"Shake(x = -4, interval = 0);", "no fatal error"},
      {"Shake(time = 100);", "Sintax Error 20506-612"},
  };
  for (const CCase& c : kCases)
    EXPECT_EQ(velmora_test::FirstCompileReport(c.body), c.report) << c.body;
}

// On a running stage: RotateDirective at speed 2.5 turns 0.025 degrees per 10 ms; MoveHoming
// with angle_speed 0 flies straight along its angle; one whose target is missing stays.
TEST(PositionCommandsTest, CommandsRunOnTheStage) {
  velmora_test::CStageRunner runner;
  CStage& stage = runner.Start(velmora_test::ScriptStage(
      "motion Main() { CreateImage(name = \"a\", image = \"b.png\");"
      " CreateImage(name = \"t\", image = \"b.png\", x = 400, y = 300);"
      " CreateImage(name = \"lost\", image = \"b.png\", x = 5, y = 5);"
      " MoveHoming(to = \"a\", target = \"t\", speed = 60, angle = 0, angle_speed = 0);"
      " MoveHoming(to = \"lost\", target = \"nobody\", speed = 60);"
      " RotateDirective(to = \"t\", speed = 2.5); }",
      {{"b.png", velmora_test::OpaquePng(10, 10)}}));
  CDecor* a = stage.GetRootDecor()->FindDescendant("a");
  CDecor* t = stage.GetRootDecor()->FindDescendant("t");
  CDecor* lost = stage.GetRootDecor()->FindDescendant("lost");
  ASSERT_NE(a, nullptr);
  t->SetMoveDirection(90.0);
  runner.RunFrames(10, 11);
  EXPECT_NEAR(t->GetAngle(), 0.25, 1e-9);
  double x = 0.0, y = 0.0;
  a->GetPosition(x, y);
  EXPECT_GT(x, 6.0);
  EXPECT_EQ(y, 0.0);
  lost->GetPosition(x, y);
  EXPECT_EQ(x, 5.0);
  EXPECT_EQ(y, 5.0);
}
