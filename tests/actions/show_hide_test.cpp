// The Enter and Exit motions: their curves at chosen progress, what they show and hide, and how
// an interrupted Exit leaves the decor.

#include <gtest/gtest.h>

#include <cmath>

#include "actions/enter_action.h"
#include "decor/core/stage.h"
#include "decor/library/color.h"
#include "foundation/math2d.h"
#include "raster/surface.h"
#include "tests/actions/action_test_support.h"
#include "tests/decor/library/control_scenes.h"
#include "tests/support/stage_runner.h"

namespace {

// A started, hidden 100 x 100 colour decor under a started parent, with one child.
struct CScene {
  CColor parent{0, 0, 0, 800, 600, 0xFFFFFFFFu, 1};
  CColor* decor = new CColor(0, 0, 0, 100, 100, 0xFF000000u, 1);
  CColor* child = new CColor(0, 0, 0, 10, 10, 0xFF000000u, 1);
  CScene() {
    parent.Start();
    parent.AddChild("d", decor);
    decor->Start();
    decor->AddChild("c", child);
    child->Start();
  }
};

// Where the transform puts a point, and its opacity.
struct CMapped {
  double x;
  double y;
  double alpha;
};
CMapped Map(const CTransform2D& transform, double x, double y) {
  double p[2] = {x, y};
  transform.TransformPoint(p);
  return {p[0], p[1], transform.alpha};
}

// The Enter curve of an action begun on a fresh scene and stepped by ms.
CMapped EnterAt(int preset, unsigned ms, double x, double y) {
  CScene scene;
  CEnterAction enter(500, preset, false, nullptr);
  enter.Begin(*scene.decor);
  enter.Step(*scene.decor, ms);
  CTransform2D transform;
  enter.ComputePresetTransform(transform);
  return Map(transform, x, y);
}

}  // namespace

// The starting scales about the picture's centre (50, 50): "Tap" on 100 x 100 at 0.76 and
// opacity 0, "Expand" at 0.5, "Shrink" at 1.5; "Fade" half way at 250 ms; "Shake" within 12
// pixels at the start.
TEST(EnterActionTest, PresetCurves) {
  struct CCase {
    const char* name;
    unsigned ms;
    double scale;
    double alpha;
  };
  constexpr CCase kCases[] = {
      {"Tap", 0, 0.76, 0.0},    {"Expand", 0, 0.5, 0.0}, {"Shrink", 0, 1.5, 0.0},
      {"Fade", 250, 1.0, 0.5},  {"Fade", 0, 1.0, 0.0},   {"Push", 0, 1.24, 0.0},
      {"Shock", 250, 1.0, 1.0}, {"Bound", 0, 0.5, 0.0},
  };
  for (const CCase& c : kCases) {
    const CMapped corner = EnterAt(ParseMotionPreset(c.name), c.ms, 0.0, 0.0);
    EXPECT_NEAR(corner.x, 50.0 - 50.0 * c.scale, 1e-9) << c.name;
    EXPECT_NEAR(corner.y, 50.0 - 50.0 * c.scale, 1e-9) << c.name;
    EXPECT_NEAR(corner.alpha, c.alpha, 1e-9) << c.name;
  }
  for (unsigned ms : {0u, 100u, 490u}) {
    const CMapped shaken = EnterAt(ParseMotionPreset("Shake"), ms, 0.0, 0.0);
    const double reach = 12.0 * (1.0 - ms / 500.0);
    EXPECT_LE(std::fabs(shaken.x), reach) << ms;
    EXPECT_LE(std::fabs(shaken.y), reach) << ms;
  }
  // The same action at the same progress jitters the same way.
  CScene scene;
  CEnterAction shake(500, ParseMotionPreset("Shake"), false, nullptr);
  shake.Begin(*scene.decor);
  const std::unique_ptr<CAction> copy = shake.CloneAction();
  CTransform2D first, second;
  shake.ComputePresetTransform(first);
  static_cast<CEnterAction&>(*copy).ComputePresetTransform(second);
  EXPECT_EQ(Map(first, 0, 0).x, Map(second, 0, 0).x);
  EXPECT_EQ(ParseMotionPreset("ShakeHard"), 26);
  EXPECT_EQ(ParseMotionPreset("shake"), 0);
}

// A timed Enter runs its time with the extra transform on and switches it off at the end; on a
// shown decor it leaves nothing running.
TEST(EnterActionTest, FadeRunsItsTime) {
  CScene scene;
  CEnterAction fade(500, ParseMotionPreset("Fade"), false, nullptr);
  scene.decor->RunAction(fade);
  EXPECT_TRUE(scene.decor->IsShown());
  EXPECT_TRUE(scene.decor->IsExtraTransformEnabled());
  scene.decor->StepActions(499);
  EXPECT_TRUE(scene.decor->IsActionRunning(kChannelEffect));
  scene.decor->StepActions(1);
  EXPECT_FALSE(scene.decor->IsActionRunning(kChannelEffect));
  EXPECT_FALSE(scene.decor->IsExtraTransformEnabled());
  scene.decor->RunAction(fade);
  EXPECT_FALSE(scene.decor->IsActionRunning(kChannelAll));
}

// Exit on a hidden decor hides it (with "Group" its descendants too) and runs nothing; a "Fade"
// "Group" Exit hides every descendant at its end; Exit "Tap" on a decor of no size is the
// identity.
TEST(ExitActionTest, HidesAtItsEnd) {
  CScene scene;
  scene.decor->SetVisible(false, false);
  scene.child->SetVisible(true, false);
  CExitAction group(500, ParseExitPreset("Fade"), true, nullptr);
  scene.decor->RunAction(group);
  EXPECT_FALSE(scene.child->IsShown());
  EXPECT_FALSE(scene.decor->IsActionRunning(kChannelAll));

  scene.decor->SetVisible(true, true);
  scene.decor->RunAction(group);
  EXPECT_TRUE(scene.decor->IsExiting());
  scene.decor->StepActions(250);
  EXPECT_TRUE(scene.child->IsShown());
  scene.decor->StepActions(250);
  EXPECT_FALSE(scene.decor->IsShown());
  EXPECT_FALSE(scene.child->IsShown());
  EXPECT_FALSE(scene.decor->IsExiting());
  EXPECT_FALSE(scene.decor->IsExtraTransformEnabled());

  CColor flat(0, 0, 0, 0, 100, 0xFF000000u, 1);
  flat.Start();
  flat.SetVisible(true, false);
  CExitAction tap(500, ParseExitPreset("Tap"), false, nullptr);
  tap.Begin(flat);
  tap.Step(flat, 100);
  CTransform2D transform;
  tap.ComputeExitTransform(transform);
  const CMapped corner = Map(transform, 7.0, 9.0);
  EXPECT_EQ(corner.x, 7.0);
  EXPECT_EQ(corner.y, 9.0);
  EXPECT_EQ(corner.alpha, 1.0);
  EXPECT_EQ(ParseExitPreset("Push"), 0);
}

// An Enter that interrupts an Exit plays and takes the leaving mark away with the Exit, so a
// second Enter on the shown decor does nothing; a released Exit leaves no mark either.
TEST(ExitActionTest, InterruptedExit) {
  CScene scene;
  scene.decor->SetVisible(true, false);
  CExitAction leave(500, ParseExitPreset("Fade"), false, nullptr);
  scene.decor->RunAction(leave);
  scene.decor->StepActions(100);
  CEnterAction enter(500, ParseMotionPreset("Fade"), false, nullptr);
  scene.decor->RunAction(enter);
  EXPECT_TRUE(scene.decor->IsActionRunning(kChannelEffect));
  EXPECT_FALSE(scene.decor->IsExiting());
  scene.decor->StepActions(500);
  scene.decor->RunAction(enter);
  EXPECT_FALSE(scene.decor->IsActionRunning(kChannelEffect));
  EXPECT_TRUE(scene.decor->IsShown());

  scene.decor->RunAction(leave);
  scene.decor->ReleaseActions();
  EXPECT_FALSE(scene.decor->IsExiting());
}

TEST(ShowHideCommandsTest, CompileChecks) {
  EXPECT_EQ(velmora_test::FirstCompileReport("Enter(effect = \"ShakeHard\", subject = \"Group\");"),
            "no fatal error");
  EXPECT_EQ(velmora_test::FirstCompileReport("Exit(effect = \"Shock\");"), "no fatal error");
  EXPECT_EQ(velmora_test::FirstCompileReport("Exit(effect = \"Push\");"), "Sintax Error 20505-331");
}

// The demo's fade scene as the build packs it: the centred picture enters with "Fade", half
// transparent at 250 ms and whole with its extra transform off after 500.
TEST(ShowHideCommandsTest, DemoFadeScene) {
  velmora_test::CStageRunner runner;
  CStage& stage =
      runner.Start(velmora_test::ScriptStage(velmora_test::PackedDemoScene("enter_fade.txt"),
                                             {{"Picture.png", velmora_test::OpaquePng(200, 100)}}));
  CDecor* picture = stage.GetRootDecor()->FindDescendant("Picture");
  ASSERT_NE(picture, nullptr);
  double x = 0.0, y = 0.0;
  picture->GetPosition(x, y);
  EXPECT_EQ(x, 300.0);
  EXPECT_EQ(y, 250.0);
  EXPECT_TRUE(picture->IsShown());
  EXPECT_TRUE(picture->IsExtraTransformEnabled());
  runner.RunFrames(10, 25);
  CSurface screen;
  ASSERT_EQ(screen.CreateFilled(800, 600, 0xFFFFFFFFu), CSurface::kOk);
  runner.DrawFrame(screen);
  EXPECT_NEAR(static_cast<int>(screen.GetPixel(400, 300) & 0xFF), 0x80, 2);
  runner.RunFrames(10, 25);
  EXPECT_FALSE(picture->IsExtraTransformEnabled());
  EXPECT_FALSE(picture->IsActionRunning(kChannelEffect));
  runner.manager.Shutdown();
}
