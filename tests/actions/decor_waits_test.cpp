// The waits on decor actions, sound and time, on a running stage with 10 ms frames: when the
// script goes on after WaitDecor and Wait, with actions that end, are replaced or never end.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "actions/decor_waits.h"
#include "actions/move_action.h"
#include "decor/core/decor.h"
#include "decor/core/script_scope.h"
#include "decor/library/controls/control.h"
#include "decor/library/opaque_action.h"
#include "platform/window_messages.h"
#include "raster/image_png.h"
#include "raster/surface.h"
#include "tests/support/recording_sound.h"
#include "tests/support/stage_runner.h"

namespace {

// An opacity action that never ends by itself, as a shake is.
class CEndlessAction : public CAction {
 public:
  std::unique_ptr<CInstructionRoot> Clone() const override { return CloneAction(); }
  int GetCategory() const override { return kCategoryOpacity; }
  int GetKind() const override { return 49999; }
  void Serialize(CSerialStream&) override {}
  std::unique_ptr<CAction> CloneAction() const override {
    return std::make_unique<CEndlessAction>(*this);
  }
  bool Begin(CDecor&) override { return true; }
  void Step(CDecor&, unsigned) override {}
  bool IsRunning() const override { return true; }
  unsigned GetRestTime() const override { return 0xFFFFFFFFu; }
};

CVariant Number(int value) { return MakeIntVariant(value); }

CVariant Intact() {
  CVariant value;
  value.SetString("Intact");
  return value;
}

// A stage whose script creates the picture "a", runs the body and notes "on"; the hook runs
// before every 10 ms frame with the time of the frames run so far.
class CWaitScene {
 public:
  using CHook = std::function<void(unsigned ms, CDecor& a)>;

  std::vector<std::string> Run(const std::string& body, const CHook& hook = {},
                               unsigned untilMs = 1500) {
    CSurface picture;
    picture.CreateFilled(8, 8, 0xFF204080u);
    std::vector<unsigned char> png;
    EncodePng(picture, png);
    CStage& stage = runner.Start(
        velmora_test::ScriptStage("motion Main() { CreateImage(name = \"a\", image = \"P.png\"); " +
                                      body + " Note(v = \"on\"); }",
                                  {{"P.png", std::string(png.begin(), png.end())}}));
    CDecor& a = *stage.GetRootDecor()->FindByPath("a");
    for (unsigned ms = 0; ms < untilMs && runner.notes.empty(); ms += 10) {
      if (hook) hook(ms, a);
      runner.RunFrame(10);
    }
    return runner.notes;
  }

  velmora_test::CStageRunner runner;
};

using CNotes = std::vector<std::string>;

}  // namespace

// Scripts that wait on their own actions and on time alone: the note's time is the frame in
// which the script went on.
TEST(DecorWaitsTest, ScriptWaits) {
  struct CCase {
    const char* body;
    const char* note;
  };
  const CCase kCases[] = {
      {"Wait(time = 1000);", "on@1000"},
      {"Wait();", "on@0"},
      {"Move(to = \"a\", x = 10, time = 500); Wait(time = 200, decor = \"a\");", "on@500"},
      // The move's end inside the time part neither restarts the time nor is lost.
      {"Move(to = \"a\", x = 10, time = 500); Wait(time = 1000);", "on@1000"},
      {"Move(to = \"a\", x = 10, time = 500); WaitDecor(to = \"a\");", "on@500"},
      {"WaitDecor(to = \"a\");", "on@0"},
      {"Move(to = \"a\", x = 10, time = 500); WaitDecor(to = \"a\", action = \"Zoom\");", "on@0"},
      {"Move(to = \"a\", x = 10, time = 500); WaitDecor(to = \"a\", action = \"Move\");", "on@500"},
      // Wait's decor part: the longer of the time and the decor's actions of its channel.
      {"Move(to = \"a\", x = 10, time = 500); Wait(time = 800, decor = \"a\");", "on@800"},
      {"Move(to = \"a\", x = 10, time = 500); Wait(decor = \"a\");", "on@500"},
      {"Wait(time = 200, decor = \"a\");", "on@200"},
      {"Move(to = \"a\", x = 10, time = 500); Wait(decor = \"a\", decor_action = \"Zoom\");",
       "on@0"},
      {"Move(to = \"a\", x = 10, time = 500); "
       "Wait(time = 200, decor = \"a\", decor_action = \"Move\");",
       "on@500"},
      {"Move(to = \"a\", x = 10, time = 500); Wait(time = 200, decor = \"b\");", "on@200"},
  };
  for (const CCase& c : kCases) {
    CWaitScene scene;
    EXPECT_EQ(scene.Run(c.body), CNotes{c.note}) << c.body;
  }
}

// A timed command whose time is a variable is built when it runs, with the variable's value.
TEST(DecorWaitsTest, VariableTimesBuildWhenRun) {
  const char* const kCommands[] = {
      "Move(to = \"a\", x = 10, time = $t);",
      "Zoom(to = \"a\", sx = 200, time = $t);",
      "Rotate(to = \"a\", angle = 90, time = $t);",
      "Opaque(to = \"a\", alpha = 50%, time = $t);",
      "MoveBezier(to = \"a\", points = \"(0,0){0,1}{1,1}(1,0)\", time = $t);",
  };
  for (const char* command : kCommands) {
    CWaitScene scene;
    EXPECT_EQ(scene.Run(std::string("int $t = 300; ") + command + " WaitDecor(to = \"a\");"),
              CNotes{"on@300"})
        << command;
  }
}

// A 500 ms move replaced by one of 300 ms: the waits follow the new move, whether the end comes
// while Wait's time part runs or while the wait sleeps for the old move's rest.
TEST(DecorWaitsTest, WaitsFollowAReplacedMove) {
  struct CCase {
    const char* wait;
    unsigned replacedAt;
    const char* note;
  };
  const CCase kCases[] = {
      {"WaitDecor(to = \"a\");", 200, "on@500"},
      {"WaitDecor(to = \"a\");", 300, "on@600"},
      {"Wait(time = 200, decor = \"a\");", 100, "on@400"},
      {"Wait(time = 200, decor = \"a\");", 300, "on@600"},
  };
  for (const CCase& c : kCases) {
    CWaitScene scene;
    CMoveAction replacement(300, Number(50), Intact(), false, false, 1, false, nullptr);
    EXPECT_EQ(scene.Run(std::string("Move(to = \"a\", x = 10, time = 500); ") + c.wait,
                        [&](unsigned ms, CDecor& a) {
                          if (ms == c.replacedAt) a.RunAction(replacement);
                        }),
              CNotes{c.note})
        << c.wait << " " << c.replacedAt;
  }
}

// An endless action holds WaitDecor, and Wait's decor part, until an action of 100 ms replaces
// it at 300 ms; held without a count, the wait sees that one end at 400 ms and the script goes
// on in the next slice.
TEST(DecorWaitsTest, WaitsHoldOnAnEndlessAction) {
  const char* const kBodies[] = {
      "Wait(time = 100); WaitDecor(to = \"a\");",
      "Wait(time = 100, decor = \"a\");",
  };
  for (const char* body : kBodies) {
    CWaitScene scene;
    CEndlessAction endless;
    COpaqueAction fade(100, 0.5, false, nullptr);
    EXPECT_EQ(scene.Run(body,
                        [&](unsigned ms, CDecor& a) {
                          if (ms == 50) a.RunAction(endless);
                          if (ms == 300) a.RunAction(fade);
                        }),
              CNotes{"on@410"})
        << body;
  }
}

// The sound part: a sound busy for 300 ms holds the script 300 ms (the fake answers for the
// end of the coming frame).
TEST(DecorWaitsTest, WaitHoldsForABusySound) {
  CWaitScene scene;
  auto sound = std::make_unique<velmora_test::CRecordingSound>();
  velmora_test::CRecordingSound& fake = *sound;
  fake.busy = true;
  fake.restTime = 300;
  scene.runner.manager.SetSound(std::move(sound));
  EXPECT_EQ(scene.Run("Wait(sound = \"SE1\");",
                      [&](unsigned ms, CDecor&) {
                        const unsigned now = ms + 10;
                        fake.restTime = now < 300 ? 300 - now : 0;
                        fake.busy = now < 300;
                      }),
            CNotes{"on@300"});
}

// An object's method holds a WaitDecor on its child's endless action; when the object's
// context ends the wait from outside, the method's next note runs in the next slice.
TEST(DecorWaitsTest, EndedFromOutsideTheWaitLetsTheScriptRun) {
  CWaitScene scene;
  CSurface picture;
  picture.CreateFilled(8, 8, 0xFF204080u);
  std::vector<unsigned char> png;
  EncodePng(picture, png);
  CStage& stage = scene.runner.Start(velmora_test::ScriptStage(
      "motion Main() { CreateObject(name = \"o\", class = @Box()); } "
      "class Box { method Box() { CreateImage(name = \"c\", image = \"P.png\"); } "
      "method Go() { WaitDecor(to = \"c\"); Note(v = \"on\"); } }",
      {{"P.png", std::string(png.begin(), png.end())}}));
  CDecor& object = *stage.GetRootDecor()->FindByPath("o");
  CEndlessAction endless;
  object.FindByPath("c")->RunAction(endless);
  stage.GetRootDecor()->SendMessageTo("o", NamedMessage("Go"));
  scene.runner.RunFrames(10, 3);
  EXPECT_TRUE(scene.runner.notes.empty());
  auto* scope = dynamic_cast<CScriptScope*>(&object);
  ASSERT_NE(scope, nullptr);
  ASSERT_NE(scope->GetWaitAction(), nullptr);
  scope->EndWait();
  scene.runner.RunFrame(10);
  EXPECT_EQ(scene.runner.notes, CNotes{"on@40"});
}

// The demo's scene: the card's 600 ms slide is awaited with WaitDecor, then a key wait holds
// the scene until Enter.
TEST(DecorWaitsTest, DemoSceneAwaitsTheSlide) {
  velmora_test::CStageRunner runner;
  CSurface card;
  card.CreateFilled(40, 60, 0xFFC0A040u);
  std::vector<unsigned char> png;
  EncodePng(card, png);
  CStage& stage = runner.Start(std::make_unique<CStage>(
      CFilePath(velmora_test::PackMainScript(
          velmora_test::PackedScriptText(VELMORA_SOURCE_DIR "/demo/scenes/wait_decor.txt"),
          {{"Card.png", std::string(png.begin(), png.end())}})),
      CCommandValue("Main")));
  runner.RunFrames(10, 59);
  ASSERT_NE(stage.GetWaitAction(), nullptr);
  EXPECT_EQ(stage.GetWaitAction()->GetKind(), kKindWaitDecorAction);
  runner.RunFrames(10, 2);
  ASSERT_NE(stage.GetWaitAction(), nullptr);
  EXPECT_EQ(stage.GetWaitAction()->GetKind(), kKindWaitKeyAction);
  double x = 0.0, y = 0.0;
  stage.GetRootDecor()->FindByPath("Card")->GetPosition(x, y);
  EXPECT_EQ(x, 300.0);
  EXPECT_EQ(y, 200.0);
  runner.PressKey(platform::VK_RETURN);
  runner.RunFrames(10, 2);
  EXPECT_EQ(stage.GetWaitAction(), nullptr);
  runner.manager.Shutdown();
}
