// What the screens show lit, played as a person plays in the real window, on the real clock, on
// the folder a finished play leaves:
// - at the prologue's question one thing is lit at a time: Up lights a choice, Right goes over to
//   the control bar (the choice goes out) and along it to "ログ", Down comes back to a choice (the
//   bar goes out), and Enter answers the question with it;
// - the title's name window, opened and answered by the keyboard, gives the focus back to
//   "なまえ" as it closes, and Enter opens it again.
// VELMORA_JOURNEY_SHOTS names a folder that keeps a picture of each step.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "raster/geometry.h"
#include "raster/surface.h"
#include "tests/program/demo_play.h"
#include "tests/program/display/journey_harness.h"
#include "tests/support/temporary_folder.h"

namespace {

using namespace std::chrono_literals;
using namespace demo_play;

// The left ends of the prologue's two choices (plates of 300 x 48 at x 20, y 190 and 256), clear
// of their words: navy at rest, orange lit, and the evening sky without a question.
constexpr CIntRect kChoiceA{30, 200, 70, 228};
constexpr CIntRect kChoiceB{30, 266, 70, 294};
// The control bar's buttons (88 x 24 from x 8, every 96 pixels; the last two at the right end),
// and those from "ログ" on, which the answer to a question leaves as they were.
constexpr CIntRect kBarButtons{8, 572, 792, 596};
constexpr CIntRect kLogButton{296, 572, 384, 596};
constexpr CIntRect kLogOnwards{296, 572, 792, 596};
// The title's "なまえ" and the other four buttons, and the name window over the title.
constexpr CIntRect kNameButton{480, 392, 700, 440};
constexpr CIntRect kOtherTitleButtons[] = {
    {480, 200, 700, 248}, {480, 264, 700, 312}, {480, 328, 700, 376}, {480, 456, 700, 504}};
constexpr CIntRect kNameWindow{150, 145, 450, 445};
// A corner of the control bar left of its buttons, dark in the story and bright on the title.
constexpr CIntRect kBarCorner{0, 584, 6, 600};

// A part of the picture that differs from the same part of another by more than a light's fade
// would leave unnoticed.
bool Changed(const CSurface& now, const CSurface& before, const CIntRect& area) {
  return journey::DifferentPixels(now, before, area) > 200;
}

bool IsPlateAtRest(const CSurface& picture, const CIntRect& plate) {
  return journey::MeanLevel(picture, plate) < 100;
}
bool IsPlateLit(const CSurface& picture, const CIntRect& plate) {
  return journey::MeanLevel(picture, plate) > 150;
}
// Which of the choices are lit: 0 none, 1 the first, 2 the second, 3 both; -1 when a plate shows
// neither look (no question).
int LitChoices(const CSurface& picture) {
  int lit = 0;
  for (const int choice : {0, 1}) {
    const CIntRect& plate = choice == 0 ? kChoiceA : kChoiceB;
    if (IsPlateLit(picture, plate)) {
      lit |= 1 << choice;
    } else if (!IsPlateAtRest(picture, plate)) {
      return -1;
    }
  }
  return lit;
}

class LightsJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    userData = folder.File("UserData");
    ASSERT_EQ(journey::PrepareFinishedPlay(userData), "");
    game = std::make_unique<journey::CGameWindow>(userData);
    ASSERT_EQ(game->WaitForTitle(), "");
    ASSERT_TRUE(game->Shot(title));
  }

  // Presses the key and lets what it lights fade in; the picture then goes to `out`.
  void PressAndLook(const std::string& key, CSurface& out) {
    ASSERT_TRUE(game->Press(key));
    std::this_thread::sleep_for(600ms);
    ASSERT_TRUE(game->Shot(out));
  }

  test_support::CTemporaryFolder folder{"velmora-journey"};
  std::string userData;
  std::unique_ptr<journey::CGameWindow> game;
  CSurface title;
};

TEST_F(LightsJourney, AChoiceOrTheControlBarIsLitNeverBoth) {
  ASSERT_TRUE(game->Click(kStartX, kStartY));
  game->Screen().ParkPointer();
  ASSERT_TRUE(game->WaitFor(
      [](const CSurface& shot) { return journey::MeanLevel(shot, kBarCorner) < 60; }, 20s))
      << "the story did not start";
  ASSERT_TRUE(game->WaitForStill({0, 0, 800, 600}, 800ms, 20s));

  // Enter goes on line by line until the question's plates stand.
  CSurface question;
  bool asked = false;
  for (int press = 0; press < 40 && !asked; ++press) {
    ASSERT_TRUE(game->Press("Return"));
    asked = game->WaitFor([](const CSurface& shot) { return LitChoices(shot) == 0; }, 1200ms);
  }
  ASSERT_TRUE(asked) << "the question never came";
  ASSERT_TRUE(game->WaitForStill({0, 0, 800, 600}, 1000ms, 10s, &question));
  game->Keep("lights-1-question");

  // Up lights a choice and nothing on the bar.
  CSurface shot;
  PressAndLook("Up", shot);
  game->Keep("lights-2-up");
  EXPECT_EQ(LitChoices(shot), 1) << "Up did not light the first choice";
  EXPECT_FALSE(Changed(shot, question, kBarButtons)) << "Up lit the bar too";

  // Right goes over to the bar, the choice goes out; on along the bar to "ログ".
  PressAndLook("Right", shot);
  EXPECT_TRUE(Changed(shot, question, kBarButtons)) << "Right lit nothing on the bar";
  EXPECT_EQ(LitChoices(shot), 0) << "the choice stayed lit beside the bar";
  PressAndLook("Right", shot);
  PressAndLook("Right", shot);
  game->Keep("lights-3-log");
  EXPECT_TRUE(Changed(shot, question, kLogButton)) << "the arrows did not come to ログ";
  EXPECT_EQ(LitChoices(shot), 0) << "a choice was lit beside ログ";

  // Down comes back to a choice and puts ログ out.
  PressAndLook("Down", shot);
  game->Keep("lights-4-down");
  EXPECT_EQ(LitChoices(shot), 1) << "Down did not light a choice";
  EXPECT_FALSE(Changed(shot, question, kBarButtons)) << "ログ stayed lit beside the choice";

  // Enter answers the question: the plates go and the story goes on under its bar (the history
  // would cover it).
  ASSERT_TRUE(game->Press("Return"));
  EXPECT_TRUE(game->WaitFor(
      [&](const CSurface& now) {
        return LitChoices(now) < 0 && !Changed(now, question, kLogOnwards) &&
               journey::MeanLevel(now, kBarCorner) < 60;
      },
      5s, &shot))
      << "Enter did not answer the question with the lit choice";
  game->Keep("lights-5-answered");
}

TEST_F(LightsJourney, NameWindowGivesTheFocusBackToItsButton) {
  // Tab lights "はじめから", Down three times "なまえ", and Enter opens the name window.
  CSurface shot;
  PressAndLook("Tab", shot);
  PressAndLook("Down", shot);
  PressAndLook("Down", shot);
  CSurface nameLit;
  PressAndLook("Down", nameLit);
  ASSERT_TRUE(Changed(nameLit, title, kNameButton)) << "the arrows did not light なまえ";
  ASSERT_TRUE(game->Press("Return"));
  ASSERT_TRUE(
      game->WaitFor([&](const CSurface& now) { return Changed(now, title, kNameWindow); }, 5s))
      << "Enter did not open the name window";
  ASSERT_TRUE(game->WaitForStill(kNameWindow, 500ms, 5s));
  game->Keep("name-1-window");

  // Tab and Enter choose a name; the window goes and "なまえ" is lit again, nothing else.
  ASSERT_TRUE(game->Press("Tab"));
  ASSERT_TRUE(game->Press("Return"));
  ASSERT_TRUE(game->WaitFor([&](const CSurface& now) { return !Changed(now, title, kNameWindow); },
                            5s, &shot))
      << "the name window did not close";
  ASSERT_TRUE(game->WaitForStill({400, 0, 800, 600}, 600ms, 5s, &shot));
  game->Keep("name-2-closed");
  EXPECT_EQ(journey::DifferentPixels(shot, nameLit, kNameButton), 0) << "なまえ is not lit";
  for (const CIntRect& other : kOtherTitleButtons)
    EXPECT_FALSE(Changed(shot, title, other)) << "another title button is lit";

  // Enter presses the lit "なまえ": the window opens again.
  ASSERT_TRUE(game->Press("Return"));
  EXPECT_TRUE(
      game->WaitFor([&](const CSurface& now) { return Changed(now, title, kNameWindow); }, 5s))
      << "Enter did nothing after the name window closed";
  game->Keep("name-3-again");
}

}  // namespace
