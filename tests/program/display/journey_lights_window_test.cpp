// What the screens show lit, played as a person plays in the real window, on the real clock, on
// the folder a finished play leaves:
// - at the prologue's question one thing is lit at a time: Up lights a choice, Right goes over to
//   the control bar (the choice goes out) and along it to "ログ", Down comes back to a choice (the
//   bar goes out), and Enter answers the question with it;
// - the title's name window, opened and answered by the keyboard, gives the focus back to
//   "なまえ" as it closes, and Enter opens it again; Esc closes it without a name, "なまえ" lit
//   again, and so does the right button, at its first press wherever the pointer came to rest
//   after the keys opened the window;
// - No to the system menu's question, answered by Esc, lights "タイトルへ" that asked it again,
//   and Tab goes on from it;
// - a question the keyboard opens in the gallery or on the load screen takes the keys' light on
//   its "いいえ": the thumbnail or the slot behind it is no longer lit;
// - while the load screen copies, the file commands it does not take look unavailable and a
//   click on one lights nothing, also after a copy; once the copy mode is over they are as
//   before;
// - the Auto button's label stays inside its plate's rim at every speed of the auto ladder;
// - a question the keyboard asks on the gallery's first thumbnail, the load screen's first slot
//   or the system menu's "タイトルへ", answered No by Esc, the right button, the wheel toward the
//   player or a click beside the box, lights what asked it again, and Tab goes on from it;
// - the same question asked by Enter held until the question stands asks again at the next
//   Enter once it is answered No.
// VELMORA_JOURNEY_SHOTS names a folder that keeps a picture of each step.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "raster/geometry.h"
#include "raster/surface.h"
#include "tests/program/demo_play.h"
#include "tests/program/display/journey_fixture.h"
#include "tests/program/display/journey_harness.h"
#include "tests/support/temporary_folder.h"

namespace {

using display_test::kPatience;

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
constexpr CIntRect kNameButton = TitlePlate(kNameX, kNameY);
constexpr CIntRect kOtherTitleButtons[] = {TitlePlate(kStartX, kStartY), TitlePlate(kLoadX, kLoadY),
                                           TitlePlate(kGalleryX, kGalleryY),
                                           TitlePlate(kQuitX, kQuitY)};
constexpr CIntRect kNameWindow{150, 145, 450, 445};
// A point of the name window clear of its names, where the right button closes it.
constexpr int kNameWindowSpotX = 300;
constexpr int kNameWindowSpotY = 180;
// The system menu's plates (200 x 36 at x 300): "セーブ", "タイトルへ" and "とじる".
constexpr CIntRect kMenuSave{300, 140, 500, 176};
constexpr CIntRect kMenuTitle{300, 428, 500, 464};
constexpr CIntRect kMenuClose{300, 472, 500, 508};
// The play screen's question box over the story.
constexpr CIntRect kPlayQuestion{180, 220, 620, 390};
// The gallery's 回想 and its first scene's thumbnail (frame 128 x 98 around its middle), the
// load screen's empty slot (frame 128 x 98 around its middle; its first slot is the play
// helpers'), the file commands 移動, 複写, 削除 and やめる, and the questions' はい and いいえ.
constexpr int kFirstSceneX = 120;
constexpr int kFirstSceneY = 122;
constexpr CIntRect kFirstSceneFrame{56, 73, 184, 171};
constexpr int kEmptySlotX = 400;
constexpr int kEmptySlotY = 236;
constexpr CIntRect kEmptySlotFrame{336, 187, 464, 285};
constexpr CIntRect kMoveButton{24, 546, 128, 582};
constexpr CIntRect kCopyButton{136, 546, 240, 582};
constexpr CIntRect kDeleteButton{248, 546, 352, 582};
constexpr CIntRect kCancelButton{676, 546, 780, 582};
constexpr CIntRect kYesButton{270, 325, 374, 361};
constexpr CIntRect kNoButton{434, 325, 538, 361};
// The Auto button's plate (88 x 24 at x 8, y 572) and the columns of its rim at either end.
constexpr CIntRect kAutoButton{8, 572, 96, 596};
constexpr CIntRect kAutoLeftRim{8, 572, 13, 596};
constexpr CIntRect kAutoRightRim{91, 572, 96, 596};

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

CIntPoint Middle(const CIntRect& area) {
  return {(area.left + area.right) / 2, (area.top + area.bottom) / 2};
}

// A thumbnail's or a slot's frame is lit: its left edge shows the lit frame's gold (255, 206,
// 150), also as the question's veil darkens it: warm, and green above blue, unlike the chosen
// slot's pink mark and the frame at rest.
bool IsFrameLit(const CSurface& picture, const CIntRect& frame) {
  int gold = 0;
  for (int y = frame.top + 10; y < frame.bottom - 10; ++y) {
    for (int x = frame.left; x < frame.left + 7; ++x) {
      const std::uint32_t pixel = picture.GetPixel(x, y);
      const int red = static_cast<int>((pixel >> 16) & 0xFF);
      const int green = static_cast<int>((pixel >> 8) & 0xFF);
      const int blue = static_cast<int>(pixel & 0xFF);
      gold += red > blue + 25 && green > blue + 10;
    }
  }
  return gold > 60;
}

// A question's button is lit: its plate is much brighter than the other one's.
bool IsButtonLit(const CSurface& picture, const CIntRect& button, const CIntRect& other) {
  return journey::MeanLevel(picture, button) > journey::MeanLevel(picture, other) + 40;
}

// A button looks unavailable: darker than it looked available.
bool LooksUnavailable(const CSurface& now, const CSurface& available, const CIntRect& button) {
  return journey::MeanLevel(now, button) + 10 < journey::MeanLevel(available, button);
}

class LightsJourney : public journey::CFinishedPlayJourney {
 protected:
  // Presses the key and lets what it lights fade in; the picture then goes to `out`.
  void PressAndLook(const std::string& key, CSurface& out) {
    ASSERT_TRUE(game->Press(key));
    std::this_thread::sleep_for(600ms);
    ASSERT_TRUE(game->Shot(out));
  }

  // Opens the gallery's 回想, or the load screen, from the title by the pointer.
  void OpenFromTitle(bool gallery) {
    if (gallery) {
      ASSERT_TRUE(game->Click(kGalleryX, kGalleryY));
      ASSERT_TRUE(game->WaitForStill({0, 0, 800, 600}, 600ms, kPatience));
      ASSERT_TRUE(game->Click(kSceneModeX, kSceneModeY));
    } else {
      ASSERT_TRUE(game->Click(kLoadX, kLoadY));
    }
  }

  // Starts the story by the pointer, parks the pointer and opens the system menu by Esc; the
  // menu's picture goes to `menu`.
  void OpenSystemMenu(CSurface& menu) {
    ASSERT_TRUE(game->Click(kStartX, kStartY));
    game->ParkPointer();
    ASSERT_TRUE(game->WaitFor(
        [](const CSurface& shot) { return journey::MeanLevel(shot, kBarCorner) < 60; }, kPatience))
        << "the story did not start";
    ASSERT_TRUE(game->WaitForStill({0, 0, 800, 600}, 800ms, kPatience));
    ASSERT_TRUE(game->Press("Escape"));
    ASSERT_TRUE(game->WaitForStill({0, 0, 800, 600}, 600ms, kPatience, &menu));
  }

  // Esc leaves the screen, and the title comes back.
  void BackToTheTitle() {
    ASSERT_TRUE(game->Press("Escape"));
    ASSERT_TRUE(game->WaitFor(
        [&](const CSurface& now) {
          return journey::DifferentPixels(now, title, kTitleButtons) < 500;
        },
        kPatience))
        << "the title did not come back";
    ASSERT_TRUE(game->WaitForStill(kTitleButtons, 600ms, kPatience));
  }
};

TEST_F(LightsJourney, AChoiceOrTheControlBarIsLitNeverBoth) {
  ASSERT_TRUE(game->Click(kStartX, kStartY));
  game->Screen().ParkPointer();
  ASSERT_TRUE(game->WaitFor(
      [](const CSurface& shot) { return journey::MeanLevel(shot, kBarCorner) < 60; }, kPatience))
      << "the story did not start";
  ASSERT_TRUE(game->WaitForStill({0, 0, 800, 600}, 800ms, kPatience));

  // Enter goes on line by line until the question's plates stand.
  CSurface question;
  bool asked = false;
  for (int press = 0; press < 40 && !asked; ++press) {
    ASSERT_TRUE(game->Press("Return"));
    asked = game->WaitFor([](const CSurface& shot) { return LitChoices(shot) == 0; }, 1200ms);
  }
  ASSERT_TRUE(asked) << "the question never came";
  ASSERT_TRUE(game->WaitForStill({0, 0, 800, 600}, 1000ms, kPatience, &question));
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
      kPatience, &shot))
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
  ASSERT_TRUE(game->WaitFor([&](const CSurface& now) { return Changed(now, title, kNameWindow); },
                            kPatience))
      << "Enter did not open the name window";
  ASSERT_TRUE(game->WaitForStill(kNameWindow, 500ms, kPatience));
  game->Keep("name-1-window");

  // Tab and Enter choose a name; the window goes and "なまえ" is lit again, nothing else.
  ASSERT_TRUE(game->Press("Tab"));
  ASSERT_TRUE(game->Press("Return"));
  ASSERT_TRUE(game->WaitFor([&](const CSurface& now) { return !Changed(now, title, kNameWindow); },
                            kPatience, &shot))
      << "the name window did not close";
  ASSERT_TRUE(game->WaitForStill({400, 0, 800, 600}, 600ms, kPatience, &shot));
  game->Keep("name-2-closed");
  EXPECT_EQ(journey::DifferentPixels(shot, nameLit, kNameButton), 0) << "なまえ is not lit";
  for (const CIntRect& other : kOtherTitleButtons)
    EXPECT_FALSE(Changed(shot, title, other)) << "another title button is lit";

  // Enter presses the lit "なまえ": the window opens again.
  const auto open = [&](const CSurface& now) { return Changed(now, title, kNameWindow); };
  const auto closed = [&](const CSurface& now) { return !Changed(now, title, kNameWindow); };
  ASSERT_TRUE(game->Press("Return"));
  ASSERT_TRUE(game->WaitFor(open, kPatience)) << "Enter did nothing after the name window closed";
  CSurface named;
  ASSERT_TRUE(game->WaitForStill(kNameWindow, 500ms, kPatience, &named));
  game->Keep("name-3-again");

  // Esc closes it without a name: "なまえ" is lit again, nothing else, and Enter opens the window
  // with the name chosen above still marked.
  ASSERT_TRUE(game->Press("Escape"));
  ASSERT_TRUE(game->WaitFor(closed, kPatience)) << "Esc did not close the name window";
  ASSERT_TRUE(game->WaitForStill({400, 0, 800, 600}, 600ms, kPatience, &shot));
  game->Keep("name-4-esc");
  EXPECT_EQ(journey::DifferentPixels(shot, nameLit, kNameButton), 0) << "なまえ is not lit";
  for (const CIntRect& other : kOtherTitleButtons)
    EXPECT_FALSE(Changed(shot, title, other)) << "another title button is lit";
  ASSERT_TRUE(game->Press("Return"));
  ASSERT_TRUE(game->WaitFor(open, kPatience))
      << "Enter did nothing after Esc closed the name window";
  ASSERT_TRUE(game->WaitForStill(kNameWindow, 500ms, kPatience, &shot));
  EXPECT_LT(journey::DifferentPixels(shot, named, kNameWindow), 20) << "the name changed";

  // The right button in the window closes it too.
  ASSERT_TRUE(game->Click(kNameWindowSpotX, kNameWindowSpotY, 3));
  EXPECT_TRUE(game->WaitFor(closed, kPatience, &shot))
      << "the right button did not close the window";
  game->Keep("name-5-right-button");
}

// The name window opened by the keyboard with the pointer outside the window, then the pointer
// moved into the window in steps to a spot beside the window's panel or on it: the first press
// of the right button closes it, wherever the pointer comes to rest. Each spot starts with the
// pointer parked outside again and "なまえ" lit by Tab and the arrows. Whether the window stands
// is told by its part clear of the gem, which turns on the real clock and differs from the title's
// picture at most moments.
TEST_F(LightsJourney, NameWindowClosesAtTheFirstRightButtonWhereverThePointerComes) {
  const auto open = [&](const CSurface& now) { return Changed(now, title, kNameWindowBesideGem); };
  const auto closed = [&](const CSurface& now) {
    return !Changed(now, title, kNameWindowBesideGem);
  };
  const CIntPoint kSpots[] = {{300, 560}, {300, 520}, {300, 300}};
  for (const CIntPoint& spot : kSpots) {
    const std::string name = std::to_string(spot.x) + "-" + std::to_string(spot.y);
    SCOPED_TRACE("spot " + name);
    game->ParkPointer();
    CSurface shot;
    PressAndLook("Tab", shot);
    for (int press = 0; press < 3; ++press) PressAndLook("Down", shot);
    ASSERT_TRUE(Changed(shot, title, kNameButton)) << "the arrows did not light なまえ";
    ASSERT_TRUE(game->Press("Return"));
    ASSERT_TRUE(game->WaitFor(open, kPatience)) << "Enter did not open the name window";
    ASSERT_TRUE(game->WaitForStill(kNameWindowBesideGem, 500ms, kPatience));
    ASSERT_TRUE(game->MoveTo(spot.x, spot.y));
    game->Keep("name-right-" + name + "-1-open");
    ASSERT_TRUE(game->Click(spot.x, spot.y, 3));
    // The window fades in 200 ms; a second press is never needed.
    EXPECT_TRUE(game->WaitFor(closed, 2000ms, &shot))
        << "the first press of the right button did not close the window";
    game->Keep("name-right-" + name + "-2-closed");
    ASSERT_TRUE(game->WaitFor(closed, kPatience)) << "the window never closed";
    ASSERT_TRUE(game->WaitForStill(kTitleButtons, 600ms, kPatience));
  }
}

// The system menu opened by Esc in the story, Tab to "タイトルへ" and Enter: its question, answered
// No by Esc, goes and "タイトルへ" is lit again, not "セーブ"; Tab goes on to "とじる".
TEST_F(LightsJourney, NoToTheMenuQuestionLightsItsButtonAgain) {
  CSurface menu;
  OpenSystemMenu(menu);
  if (HasFatalFailure()) return;
  game->Keep("menu-1-open");

  // Tab, one press at a time, until "タイトルへ" is lit.
  CSurface asking;
  bool lit = false;
  for (int press = 0; press < 10 && !lit; ++press) {
    PressAndLook("Tab", asking);
    lit = Changed(asking, menu, kMenuTitle);
  }
  ASSERT_TRUE(lit) << "Tab never lit タイトルへ";
  game->Keep("menu-2-title-lit");
  ASSERT_TRUE(game->Press("Return"));
  ASSERT_TRUE(game->WaitFor(
      [&](const CSurface& now) { return Changed(now, asking, kPlayQuestion); }, kPatience))
      << "Enter on タイトルへ asked nothing";
  ASSERT_TRUE(game->WaitForStill({0, 0, 800, 600}, 500ms, kPatience));
  game->Keep("menu-3-question");

  // Esc answers No: the question goes, "タイトルへ" is lit as it was and "セーブ" is not.
  ASSERT_TRUE(game->Press("Escape"));
  CSurface answered;
  ASSERT_TRUE(game->WaitFor(
      [&](const CSurface& now) { return !Changed(now, asking, kPlayQuestion); }, kPatience))
      << "Esc did not answer the question";
  ASSERT_TRUE(game->WaitForStill({0, 0, 800, 600}, 600ms, kPatience, &answered));
  game->Keep("menu-4-answered-no");
  EXPECT_EQ(journey::DifferentPixels(answered, asking, kMenuTitle), 0) << "タイトルへ is not lit";
  EXPECT_EQ(journey::DifferentPixels(answered, menu, kMenuSave), 0) << "セーブ is lit";

  // Tab goes on from it to "とじる".
  CSurface tabbed;
  PressAndLook("Tab", tabbed);
  game->Keep("menu-5-tab");
  EXPECT_TRUE(Changed(tabbed, menu, kMenuClose)) << "Tab did not go on to とじる";
  EXPECT_FALSE(Changed(tabbed, menu, kMenuSave)) << "Tab started again at セーブ";
}

// The gallery's question before a replay and the load screen's question, each asked by Enter on
// the thumbnail or slot the pointer lit: its いいえ takes the light and what asked it behind it is
// no longer lit.
TEST_F(LightsJourney, QuestionsTakeTheKeysLight) {
  struct CScreen {
    const char* name;
    int x, y;  // the first thumbnail's or slot's middle
    CIntRect frame;
  };
  const CScreen kScreens[] = {{"gallery", kFirstSceneX, kFirstSceneY, kFirstSceneFrame},
                              {"load", kFirstSlotX, kFirstSlotY, kFirstSlotFrame}};
  for (const CScreen& screen : kScreens) {
    SCOPED_TRACE(screen.name);
    OpenFromTitle(std::string(screen.name) == "gallery");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(game->MoveTo(screen.x, screen.y));
    CSurface lit;
    ASSERT_TRUE(game->WaitForStill({0, 0, 800, 600}, 600ms, kPatience, &lit));
    ASSERT_TRUE(IsFrameLit(lit, screen.frame)) << "the pointer lit nothing";
    CSurface asked;
    PressAndLook("Return", asked);
    game->Keep(std::string("looks-") + screen.name + "-question");
    EXPECT_TRUE(IsButtonLit(asked, kNoButton, kYesButton)) << "いいえ is not lit";
    EXPECT_FALSE(IsFrameLit(asked, screen.frame)) << "what asked stays lit behind the question";
    // No, and back to the title.
    ASSERT_TRUE(game->Press("Return"));
    ASSERT_TRUE(game->WaitForStill({0, 0, 800, 600}, 600ms, kPatience));
    BackToTheTitle();
    if (HasFatalFailure()) return;
  }
}

// Copy mode on the load screen: 複写 stays pressed, 移動 and 削除 look unavailable and a click on
// 移動 lights nothing; after a copy (the first save onto an empty slot) the screen still copies and
// looks so; やめる gives the bar back as it was.
TEST_F(LightsJourney, CopyModeShowsTheCommandsItDoesNotTake) {
  ASSERT_TRUE(game->Click(kLoadX, kLoadY));
  game->Screen().ParkPointer();
  CSurface slots;
  ASSERT_TRUE(game->WaitForStill({0, 0, 800, 600}, 600ms, kPatience, &slots));
  ASSERT_TRUE(game->Click(Middle(kCopyButton).x, Middle(kCopyButton).y));
  game->Screen().ParkPointer();
  CSurface copying;
  ASSERT_TRUE(game->WaitForStill({0, 0, 800, 600}, 600ms, kPatience, &copying));
  game->Keep("looks-3-copy-mode");
  EXPECT_TRUE(LooksUnavailable(copying, slots, kMoveButton)) << "移動 looks available";
  EXPECT_TRUE(LooksUnavailable(copying, slots, kDeleteButton)) << "削除 looks available";

  ASSERT_TRUE(game->Click(Middle(kMoveButton).x, Middle(kMoveButton).y));
  CSurface clicked;
  ASSERT_TRUE(game->WaitForStill({0, 0, 800, 600}, 600ms, kPatience, &clicked));
  EXPECT_EQ(journey::DifferentPixels(clicked, copying, kMoveButton), 0) << "移動 lit up";

  ASSERT_TRUE(game->Click(kFirstSlotX, kFirstSlotY));
  ASSERT_TRUE(game->Click(kEmptySlotX, kEmptySlotY));
  game->Screen().ParkPointer();
  CSurface copied;
  ASSERT_TRUE(game->WaitForStill({0, 0, 800, 600}, 600ms, kPatience, &copied));
  game->Keep("looks-4-copied");
  ASSERT_TRUE(Changed(copied, copying, kEmptySlotFrame)) << "nothing was copied";
  for (const CIntRect& button : {kMoveButton, kCopyButton, kDeleteButton})
    EXPECT_EQ(journey::DifferentPixels(copied, copying, button), 0)
        << "the bar no longer shows the copy mode";

  ASSERT_TRUE(game->Click(Middle(kCancelButton).x, Middle(kCancelButton).y));
  game->Screen().ParkPointer();
  CSurface done;
  ASSERT_TRUE(game->WaitForStill({0, 0, 800, 600}, 600ms, kPatience, &done));
  game->Keep("looks-5-copy-over");
  for (const CIntRect& button : {kMoveButton, kCopyButton, kDeleteButton})
    EXPECT_EQ(journey::DifferentPixels(done, slots, button), 0) << "the bar is not as it was";
}

// The Auto button's label at 16 and 32 times the speed, Ctrl pressed as a person presses it on
// the story's first line: the label stays inside the plate's rim, as it does at the first speed.
TEST_F(LightsJourney, AutoLabelStaysInsideItsPlate) {
  ASSERT_TRUE(game->Click(kStartX, kStartY));
  game->Screen().ParkPointer();
  ASSERT_TRUE(game->WaitFor(
      [](const CSurface& shot) { return journey::MeanLevel(shot, kBarCorner) < 60; }, kPatience))
      << "the story did not start";
  ASSERT_TRUE(game->WaitForStill(kAutoButton, 800ms, kPatience));
  CSurface rungs[6];
  for (CSurface& rung : rungs) {
    ASSERT_TRUE(game->Press("Control_L"));
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(game->Shot(rung));
  }
  game->Keep("looks-6-auto-32");
  for (const int rung : {4, 5}) {
    EXPECT_EQ(journey::DifferentPixels(rungs[rung], rungs[0], kAutoLeftRim), 0)
        << "the label runs over the plate's left rim at rung " << rung + 1;
    EXPECT_EQ(journey::DifferentPixels(rungs[rung], rungs[0], kAutoRightRim), 0)
        << "the label runs over the plate's right rim at rung " << rung + 1;
  }
}

// What answers No to a question the keys asked: Esc, or the pointer at a spot beside the box,
// clear of every control (the right button, a notch of the wheel toward the player, a left
// click).
enum class ENoAnswer { kEsc, kRightButton, kWheelTowardThePlayer, kClickBeside };
struct CNoAnswer {
  const char* name;
  ENoAnswer answer;
};
constexpr CNoAnswer kNoAnswers[] = {{"Esc", ENoAnswer::kEsc},
                                    {"right-button", ENoAnswer::kRightButton},
                                    {"wheel", ENoAnswer::kWheelTowardThePlayer},
                                    {"click-beside", ENoAnswer::kClickBeside}};

// Where a question is asked: the system menu's タイトルへ in the story, the first thumbnail of the
// gallery's 回想, the load screen's first slot; the light of the asker, and of the control Tab
// goes on to from it; where the question stands, and a spot beside it.
struct CAskingPlace {
  const char* name;
  CIntRect asker;
  CIntRect question;
  CIntPoint beside;
};

class AnswersJourney : public LightsJourney {
 protected:
  // Longer than a question takes to stand and take the light, shorter than the keyboard waits
  // before it repeats a held key (660 ms).
  static constexpr int kEnterHeldMs = 400;

  void Answer(ENoAnswer answer, const CIntPoint& beside) {
    switch (answer) {
      case ENoAnswer::kEsc: ASSERT_TRUE(game->Press("Escape")); break;
      case ENoAnswer::kRightButton: ASSERT_TRUE(game->Click(beside.x, beside.y, 3)); break;
      case ENoAnswer::kWheelTowardThePlayer: ASSERT_TRUE(game->Click(beside.x, beside.y, 5)); break;
      case ENoAnswer::kClickBeside: ASSERT_TRUE(game->Click(beside.x, beside.y, 1)); break;
    }
  }

  // With the asker lit by the keys (`lit`; `unlit` the screen before the keys lit anything), each
  // answer in turn: Enter asks, the answer says No; the asker is lit again, Tab goes on from it,
  // and Shift+Tab comes back to it for the next.
  void AnswerEveryWay(const CAskingPlace& place, const CSurface& unlit, CSurface& lit) {
    for (const CNoAnswer& no : kNoAnswers) {
      SCOPED_TRACE(no.name);
      const std::string shot = std::string("answers-") + place.name + "-" + no.name;
      ASSERT_TRUE(Changed(lit, unlit, place.asker));
      ASSERT_TRUE(game->Press("Return"));
      ASSERT_TRUE(game->WaitFor(
          [&](const CSurface& now) { return Changed(now, lit, place.question); }, kPatience))
          << "Enter asked nothing";
      ASSERT_TRUE(game->WaitForStill({0, 0, 800, 600}, 500ms, kPatience));
      Answer(no.answer, place.beside);
      ASSERT_TRUE(game->WaitFor(
          [&](const CSurface& now) { return !Changed(now, lit, place.question); }, kPatience))
          << "the question stayed";
      CSurface answered;
      ASSERT_TRUE(game->WaitForStill({0, 0, 800, 600}, 600ms, kPatience, &answered));
      game->Keep(shot + "-1-answered");
      EXPECT_TRUE(Changed(answered, unlit, place.asker)) << "what asked is not lit again";

      CSurface tabbed;
      PressAndLook("Tab", tabbed);
      game->Keep(shot + "-2-tab");
      EXPECT_FALSE(Changed(tabbed, unlit, place.asker)) << "Tab did not go on from what asked";
      if (std::string(place.name) == "menu") {
        EXPECT_TRUE(Changed(tabbed, answered, kMenuClose)) << "Tab did not go on to とじる";
      }

      ASSERT_TRUE(game->Press(std::vector<std::string>{"Shift_L", "Tab"}));
      ASSERT_TRUE(game->WaitForStill({0, 0, 800, 600}, 600ms, kPatience, &lit));
    }
  }

  // Enter held down until the question stands, as a slow finger holds it: the question takes
  // the keys' light on its いいえ while Enter is still down. Answered No by Esc, the asker is lit
  // again, and a press of Enter asks again.
  void AskWithEnterHeld(const CAskingPlace& place, const CSurface& unlit, const CSurface& lit) {
    const std::string shot = std::string("held-") + place.name;
    ASSERT_TRUE(game->Hold("Return", kEnterHeldMs));
    ASSERT_TRUE(game->WaitFor(
        [&](const CSurface& now) { return Changed(now, lit, place.question); }, kPatience))
        << "the held Enter asked nothing";
    ASSERT_TRUE(game->WaitForStill({0, 0, 800, 600}, 500ms, kPatience));
    game->Keep(shot + "-1-question");
    ASSERT_TRUE(game->Press("Escape"));
    CSurface answered;
    ASSERT_TRUE(game->WaitFor(
        [&](const CSurface& now) { return !Changed(now, lit, place.question); }, kPatience))
        << "Esc did not answer the question";
    ASSERT_TRUE(game->WaitForStill({0, 0, 800, 600}, 600ms, kPatience, &answered));
    game->Keep(shot + "-2-answered");
    EXPECT_TRUE(Changed(answered, unlit, place.asker)) << "what asked is not lit again";

    ASSERT_TRUE(game->Press("Return"));
    ASSERT_TRUE(game->WaitFor(
        [&](const CSurface& now) { return Changed(now, answered, place.question); }, kPatience))
        << "Enter asked nothing after the held Enter";
    ASSERT_TRUE(game->WaitForStill({0, 0, 800, 600}, 500ms, kPatience));
    game->Keep(shot + "-3-asked-again");
    ASSERT_TRUE(game->Press("Escape"));
    ASSERT_TRUE(game->WaitFor(
        [&](const CSurface& now) { return !Changed(now, lit, place.question); }, kPatience))
        << "Esc did not answer the second question";
    ASSERT_TRUE(game->WaitForStill({0, 0, 800, 600}, 600ms, kPatience));
  }

  // Each place that asks, in turn, its asker lit by Tab: the gallery's first thumbnail and the
  // load screen's first slot, each opened from the title, then the system menu's タイトルへ over
  // the story. `ask` plays the question there, given the screen before the asker was lit and
  // with it lit.
  void AtEveryAsker(
      const std::function<void(const CAskingPlace&, const CSurface&, CSurface&)>& ask) {
    const CAskingPlace kGallery{"gallery", kFirstSceneFrame, kYesButton, {785, 300}};
    const CAskingPlace kLoad{"load", kFirstSlotFrame, kYesButton, {785, 300}};
    const CAskingPlace kMenu{"menu", kMenuTitle, kPlayQuestion, {60, 60}};
    for (const CAskingPlace* place : {&kGallery, &kLoad}) {
      SCOPED_TRACE(place->name);
      OpenFromTitle(place == &kGallery);
      if (HasFatalFailure()) return;
      game->ParkPointer();
      CSurface before;
      ASSERT_TRUE(game->WaitForStill({0, 0, 800, 600}, 600ms, kPatience, &before));
      CSurface lit;
      TabToTheAsker(*place, before, lit);
      if (HasFatalFailure()) return;
      ask(*place, before, lit);
      if (HasFatalFailure()) return;
      BackToTheTitle();
      if (HasFatalFailure()) return;
    }

    SCOPED_TRACE(kMenu.name);
    CSurface menu;
    OpenSystemMenu(menu);
    if (HasFatalFailure()) return;
    CSurface lit;
    TabToTheAsker(kMenu, menu, lit);
    if (HasFatalFailure()) return;
    ask(kMenu, menu, lit);
  }

  // Tab, one press at a time, until the asker is lit; the picture then goes to `lit`.
  void TabToTheAsker(const CAskingPlace& place, const CSurface& before, CSurface& lit) {
    bool reached = false;
    for (int press = 0; press < 40 && !reached; ++press) {
      PressAndLook("Tab", lit);
      reached = Changed(lit, before, place.asker);
    }
    game->Keep(std::string("answers-") + place.name + "-0-lit");
    ASSERT_TRUE(reached) << "Tab never lit what asks";
  }
};

// A question asked by the keyboard and answered No, whether by Esc or by the pointer beside the
// box: what asked it is lit again and Tab goes on from it. The gallery's scene question on its
// first thumbnail, the load screen's on its first slot, and the system menu's on タイトルへ.
TEST_F(AnswersJourney, NoLightsWhatTheKeysAskedWithAgain) {
  AtEveryAsker([this](const CAskingPlace& place, const CSurface& unlit, CSurface& lit) {
    AnswerEveryWay(place, unlit, lit);
  });
}

// Enter held until the question stands, as a slow finger holds it, on the gallery's first
// thumbnail, the load screen's first slot and the system menu's タイトルへ: the question took the
// light while Enter was down, and the release belongs to what asked it, which a press of Enter
// makes ask again once the question is answered No.
TEST_F(AnswersJourney, EnterHeldUntilTheQuestionStandsAsksAgain) {
  AtEveryAsker([this](const CAskingPlace& place, const CSurface& unlit, CSurface& lit) {
    AskWithEnterHeld(place, unlit, lit);
  });
}

}  // namespace
