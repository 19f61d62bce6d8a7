// The hide screen on 20 ms frames: its cross-fades, the input that hides the frame or leaves, and
// the pictures it is given.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "decor/core/decor.h"
#include "game/data/key_map.h"
#include "game/hide/hide_stage.h"
#include "platform/window_messages.h"
#include "raster/surface.h"
#include "tests/game/support/game_screen_runner.h"
#include "tests/game/support/result_caller.h"

namespace {

constexpr unsigned kHideFrameMs = 20;

std::unique_ptr<CSurface> Picture(std::uint32_t colour) {
  auto picture = std::make_unique<CSurface>();
  picture->CreateFilled(800, 600, colour);
  return picture;
}

// The hide screen called over a caller, with its layout's exit entry noting itself, and three
// keys mapped for the test: Insert hides the frame (8), Home does nothing (1), End is unmapped.
class HideScreen {
 public:
  HideScreen(bool textShown, bool withOld = true, bool withFrame = true) {
    velmora_test::WriteScriptPack(
        "General/Menu",
        {{"Hide.txt", velmora_test::WithCrLf(
                          "motion Main() {}\nmotion Act_Exit() { Note(v = \"Act_Exit\"); }\n")}});
    caller = &runner.Start(velmora_test::ScriptStage<game_test::CResultCaller>("motion Main() {}"));
    KeyMap().codes[kKeyMapInsert] = kActionHideFrame;
    KeyMap().codes[kKeyMapHome] = kActionNone;
    KeyMap().codes[kKeyMapEnd] = kActionUnmapped;
    auto made =
        std::make_unique<CHideStage>(withOld ? Picture(0xFF102030u) : nullptr, Picture(0xFF405060u),
                                     withFrame ? Picture(0xFF708090u) : nullptr, textShown);
    stage = made.get();
    caller->CallStage(std::move(made));
  }

  void Frames(int count) { runner.RunFrames(kHideFrameMs, count); }
  double Opacity(const char* name) { return stage->GetRootDecor()->FindByPath(name)->GetOpacity(); }
  bool Left() const { return caller->results == std::vector<std::string>{""}; }

  game_test::CGameScreenRunner runner;
  game_test::CResultCaller* caller = nullptr;
  CHideStage* stage = nullptr;
};

}  // namespace

// Opened to hide the text: "Old" fades out in 300 ms while "HideText" stays; the key of "hide the
// whole frame" then fades "HideText" out in 300 ms, and a wheel turn toward the player leaves
// through "Act_Exit".
TEST(HideStageTest, FadesTextThenFrameAndLeavesOnTheWheel) {
  HideScreen screen(true);
  EXPECT_EQ(screen.stage->GetState(), CHideStage::kStateTextHidden);
  screen.Frames(14);
  EXPECT_GT(screen.Opacity("Old"), 0.0);
  screen.Frames(1);
  EXPECT_EQ(screen.Opacity("Old"), 0.0);
  EXPECT_EQ(screen.Opacity("HideText"), 1.0);
  EXPECT_EQ(screen.Opacity("HideFrame"), 1.0);

  EXPECT_EQ(screen.runner.PressKey(platform::VK_INSERT), 1);
  EXPECT_EQ(screen.stage->GetState(), CHideStage::kStateFrameHidden);
  EXPECT_FALSE(screen.stage->IsTextShown());
  screen.Frames(14);
  EXPECT_GT(screen.Opacity("HideText"), 0.0);
  screen.Frames(1);
  EXPECT_EQ(screen.Opacity("HideText"), 0.0);

  // The wheel turned away does nothing once the frame is hidden.
  screen.runner.Wheel(120);
  EXPECT_EQ(screen.stage->GetState(), CHideStage::kStateFrameHidden);
  screen.runner.Wheel(-120);
  ASSERT_EQ(screen.runner.notes.size(), 1u);
  EXPECT_EQ(screen.runner.notes[0].rfind("Act_Exit@", 0), 0u);
  screen.Frames(1);
  EXPECT_TRUE(screen.Left());
}

// Opened to hide everything, the text-hidden picture goes at once while the old one fades; a
// picture passed as null makes no decor.
TEST(HideStageTest, HidesEverythingAtOnceAndSkipsMissingPictures) {
  HideScreen screen(false, true, false);
  EXPECT_EQ(screen.stage->GetState(), CHideStage::kStateFrameHidden);
  EXPECT_EQ(screen.Opacity("HideText"), 0.0);
  EXPECT_EQ(screen.Opacity("Old"), 1.0);
  EXPECT_EQ(screen.stage->GetRootDecor()->FindByPath("HideFrame"), nullptr);
  screen.Frames(15);
  EXPECT_EQ(screen.Opacity("Old"), 0.0);
}

// The input of state 102: the wheel away and the right button (hide the balloon, 7) hide the
// frame, a key whose action is "none" (1) leaves, an unmapped key (0) is left to the stage, a
// click leaves by its key-map code.
TEST(HideStageTest, InputByActionCode) {
  struct Row {
    const char* what;
    std::function<int(game_test::CGameScreenRunner&)> input;
    int state;
    bool left;
  };
  const Row rows[] = {
      {"wheel away", [](auto& r) { return r.Wheel(120); }, CHideStage::kStateFrameHidden, false},
      {"key of none", [](auto& r) { return r.PressKey(platform::VK_HOME); },
       CHideStage::kStateLeaving, true},
      {"unmapped key", [](auto& r) { return r.PressKey(platform::VK_END); },
       CHideStage::kStateTextHidden, false},
      {"left click", [](auto& r) { return r.Click(10, 10); }, CHideStage::kStateLeaving, true},
      {"right click (hide the balloon)",
       [](auto& r) { return r.SendMessage(platform::WM_RBUTTONDOWN, 0, 0); },
       CHideStage::kStateFrameHidden, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    HideScreen screen(true);
    const int answer = row.input(screen.runner);
    EXPECT_EQ(answer != 0, row.state != CHideStage::kStateTextHidden);
    if (!row.left) {
      EXPECT_EQ(screen.stage->GetState(), row.state);
    }
    screen.Frames(1);
    EXPECT_EQ(screen.Left(), row.left);
  }
}
