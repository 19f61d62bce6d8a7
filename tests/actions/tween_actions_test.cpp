// The scale, angle, colour and tempo tweens, and the commands of the five tweens on a running
// stage.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "actions/move_action.h"
#include "actions/tween_actions.h"
#include "decor/core/node.h"
#include "decor/core/stage.h"
#include "decor/core/surface_decor.h"
#include "decor/library/color.h"
#include "tests/actions/action_test_support.h"
#include "tests/decor/library/control_scenes.h"
#include "tests/fatal_reports.h"
#include "tests/support/stage_runner.h"

namespace {

using CLines = std::vector<std::string>;

// A started 200 x 100 colour decor, opaque black.
struct CBox {
  CColor decor{0, 0, 0, 200, 100, 0xFF000000u, 1};
  CBox() { decor.Start(); }
  std::uint32_t Color() {
    return static_cast<std::uint32_t>(decor.GetColorInterface()->GetColor());
  }
};

}  // namespace

// Where the scale and angle tweens end from their targets, after their full time and not a
// millisecond before.
TEST(TweenActionsTest, ZoomAndRotateEnds) {
  struct CZoomCase {
    CVariant x;
    CVariant y;
    bool relative;
    double endX;
    double endY;
  };
  const CZoomCase kZooms[] = {
      {MakeIntVariant(300), MakeStringVariant("Intact"), false, 1.5, 1.0},
      {MakeIntVariant(300), MakeStringVariant("Intact"), true, 2.5, 1.0},
      {MakePercentVariant(50), MakeStringVariant("Intact"), false, 0.5, 1.0},
      {MakeFloatVariant(50.0), MakePercentVariant(200), true, 1.25, 3.0},
  };
  for (const CZoomCase& c : kZooms) {
    CBox box;
    CZoomAction zoom(100, c.x, c.y, c.relative, c.relative, nullptr);
    box.decor.RunAction(zoom);
    box.decor.StepActions(99);
    EXPECT_TRUE(box.decor.IsActionRunning(kChannelZoom));
    box.decor.StepActions(1);
    EXPECT_FALSE(box.decor.IsActionRunning(kChannelZoom));
    double sx = 0.0, sy = 0.0;
    box.decor.GetScale(sx, sy);
    EXPECT_DOUBLE_EQ(sx, c.endX) << c.x.ToString() << " " << c.relative;
    EXPECT_DOUBLE_EQ(sy, c.endY) << c.y.ToString() << " " << c.relative;
  }
  // A width on a decor of no size keeps the scale.
  CNode empty(0, 0, 0);
  empty.Start();
  CZoomAction wide(0, MakeIntVariant(300), MakeIntVariant(300), false, false, nullptr);
  empty.RunAction(wide);
  double sx = 0.0, sy = 0.0;
  empty.GetScale(sx, sy);
  EXPECT_EQ(sx, 1.0);
  EXPECT_EQ(sy, 1.0);

  struct CRotateCase {
    CVariant angle;
    bool relative;
    double start;
    double end;
  };
  const CRotateCase kRotates[] = {
      {MakePercentVariant(50), false, 0.0, 180.0},      {MakePercentVariant(50), true, 90.0, 270.0},
      {MakeIntVariant(720), false, 0.0, 720.0},         {MakeFloatVariant(-12.5), true, 10.0, -2.5},
      {MakeStringVariant("Intact"), false, 33.0, 33.0},
  };
  for (const CRotateCase& c : kRotates) {
    CBox box;
    box.decor.SetAngle(c.start);
    CRotateAction rotate(1000, nullptr, c.angle, c.relative);
    box.decor.RunAction(rotate);
    box.decor.StepActions(500);
    EXPECT_DOUBLE_EQ(box.decor.GetAngle(), (c.start + c.end) / 2) << c.angle.ToString();
    box.decor.StepActions(500);
    EXPECT_DOUBLE_EQ(box.decor.GetAngle(), c.end) << c.angle.ToString();
  }
}

// A target the action cannot read is an internal error as it begins, at the site of its axis.
TEST(TweenActionsTest, WrongTargetsAtBegin) {
  struct CCase {
    CVariant x;
    CVariant y;
    CVariant angle;
    const char* report;
  };
  const CCase kCases[] = {
      {MakeBoolVariant(true), MakeStringVariant("Intact"), MakeStringVariant("Intact"),
       "Internal Error 20257-88"},
      {MakeStringVariant("Center"), MakeStringVariant("Intact"), MakeStringVariant("Intact"),
       "Internal Error 20257-85"},
      {MakeStringVariant("Intact"), MakeBoolVariant(true), MakeStringVariant("Intact"),
       "Internal Error 20257-103"},
      {MakeStringVariant("Intact"), MakeStringVariant("Top"), MakeStringVariant("Intact"),
       "Internal Error 20257-100"},
      {MakeStringVariant("Intact"), MakeStringVariant("Intact"), MakeBoolVariant(true),
       "Internal Error 20242-63"},
      {MakeStringVariant("Intact"), MakeStringVariant("Intact"), MakeStringVariant("Half"),
       "Internal Error 20242-60"},
  };
  for (const CCase& c : kCases) {
    CBox box;
    CZoomAction zoom(0, c.x, c.y, false, false, nullptr);
    CRotateAction rotate(0, nullptr, c.angle, false);
    EXPECT_EQ(velmora_test::FatalReports([&] {
                box.decor.RunAction(zoom);
                box.decor.RunAction(rotate);
              }),
              CLines{c.report});
  }
}

// Each ARGB channel goes its own way, rounded half up; a colour tween of no time sets its colour
// at once; a decor without a colour keeps no colour action.
TEST(TweenActionsTest, ColorChannels) {
  CBox box;
  CColorAction white(100, 0x80FFFFFFu, nullptr);
  box.decor.RunAction(white);
  box.decor.Tick(50);
  EXPECT_EQ(box.Color(), 0xC0808080u);
  EXPECT_TRUE(box.decor.IsActionRunning(kChannelEffect));
  box.decor.Tick(50);
  EXPECT_EQ(box.Color(), 0x80FFFFFFu);
  EXPECT_FALSE(box.decor.IsActionRunning(kChannelEffect));

  CColorAction red(0, 0xFFFF0000u, nullptr);
  box.decor.RunAction(red);
  EXPECT_EQ(box.Color(), 0xFFFF0000u);
  EXPECT_FALSE(box.decor.IsActionRunning(kChannelAll));

  CNode node(0, 0, 0);
  node.Start();
  node.RunAction(white);
  EXPECT_FALSE(node.IsActionRunning(kChannelAll));
}

// A tempo fade to 0 runs on the frame's own time while it slows the decor's children: at its end
// the tempo is 0 and a child's 1000 ms move has run about half its way, and goes no further.
TEST(TweenActionsTest, TempoSlowsTheSubtree) {
  CNode parent(0, 0, 0);
  parent.Start();
  auto* child = new CColor(0, 0, 0, 10, 10, 0xFF000000u, 1);
  parent.AddChild("c", child);
  child->Start();
  CMoveAction move(1000, MakeIntVariant(1000), MakeStringVariant("Intact"), false, false, 1, false,
                   nullptr);
  child->RunAction(move);
  CTempoAction stop(1000, 0.0, false, nullptr);
  parent.RunAction(stop);
  for (int frame = 0; frame < 100; ++frame) parent.Tick(10);
  EXPECT_EQ(parent.GetTempo(), 0.0);
  EXPECT_FALSE(parent.IsActionRunning(kChannelTempo));
  double x = 0.0, y = 0.0;
  child->GetPosition(x, y);
  // The children get each frame's 10 ms times the tempo already stepped, rounded: 1000 ms of
  // tempo falling from 0.99 to 0 give 495 to 500 ms, within 0.5 % of the move's 1000 px of half.
  EXPECT_NEAR(x, 500.0, 5.0);
  parent.Tick(100);
  double later = 0.0;
  child->GetPosition(later, y);
  EXPECT_EQ(later, x);

  CTempoAction faster(0, 0.5, true, nullptr);
  parent.SetTempo(1.0);
  parent.RunAction(faster);
  EXPECT_DOUBLE_EQ(parent.GetTempo(), 1.5);
}

// A copy of a half-done tween goes on from its elapsed time.
TEST(TweenActionsTest, CloneKeepsElapsedTime) {
  CBox box;
  CRotateAction rotate(100, nullptr, MakeIntVariant(100), false);
  rotate.Begin(box.decor);
  rotate.Step(box.decor, 50);
  const std::unique_ptr<CAction> copy = rotate.CloneAction();
  EXPECT_EQ(copy->GetRestTime(), 50u);
  copy->Step(box.decor, 25);
  EXPECT_DOUBLE_EQ(box.decor.GetAngle(), 75.0);
  copy->Step(box.decor, 25);
  EXPECT_FALSE(copy->IsRunning());
}

// The commands' refusals while compiling, and the values they accept.
TEST(TweenCommandsTest, CompileChecks) {
  struct CCase {
    const char* body;
    const char* report;
  };
  const CCase kCases[] = {
      {"Zoom(sx = 50%, relative = \"x\");", "Sintax Error 20505-160"},
      {"Zoom(sx = 50%, relative = 1);", "Sintax Error 20505-160"},
      {"Zoom(sx = 50%, relative = \"sy\");", "no fatal error"},
      {"Move(x = 5, relative = \"z\");", "Sintax Error 20505-118"},
      {"Color(color = #FF0000, relative = true);", "no fatal error"},
      {"Tempo(tempo = 0.5);", "Sintax Error 20506-812"},
      {"Rotate(angle = \"Half\", relative = true);", "no fatal error"},
  };
  for (const CCase& c : kCases) {
    EXPECT_EQ(velmora_test::FirstCompileReport(c.body), c.report) << c.body;
  }
}

// The commands on a 200 x 100 picture of a running stage, 10 ms frames.
TEST(TweenCommandsTest, CommandsRunOnTheStage) {
  velmora_test::CStageRunner runner;
  CStage& stage = runner.Start(
      velmora_test::ScriptStage("motion Main() { CreateImage(name = \"p\", image = \"b.png\");"
                                " Color(to = \"p\", color = RGBA(255, 0, 0, 128));"
                                " Opaque(to = \"p\", alpha = 50%, relative = true, time = 100);"
                                " Zoom(to = \"p\", sx = 300, relative = \"sx\", time = 100);"
                                " Rotate(to = \"p\", angle = 50%, time = 100);"
                                " Tempo(to = \"p\", tempo = 50%, time = 100); }",
                                {{"b.png", velmora_test::OpaquePng(200, 100)}}));
  CDecor* picture = stage.GetRootDecor()->FindDescendant("p");
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(static_cast<std::uint32_t>(picture->GetColorInterface()->GetColor()), 0x80FF0000u);
  runner.RunFrames(10, 5);
  EXPECT_DOUBLE_EQ(picture->GetTempo(), 0.75);
  runner.RunFrames(10, 5);
  EXPECT_DOUBLE_EQ(picture->GetTempo(), 0.5);
  runner.RunFrames(10, 10);
  EXPECT_EQ(picture->GetOpacity(), 1.0);
  double sx = 0.0, sy = 0.0;
  picture->GetScale(sx, sy);
  EXPECT_DOUBLE_EQ(sx, 2.5);
  EXPECT_DOUBLE_EQ(sy, 1.0);
  EXPECT_DOUBLE_EQ(picture->GetAngle(), 180.0);
  EXPECT_FALSE(picture->IsActionRunning(kChannelAll));
}
