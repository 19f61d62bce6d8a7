// The play screen played as a person plays it in the real window, on the real clock, on the
// folder a finished play leaves, with one game start for every step:
// - Ctrl held on a finished line starts auto mode and nothing more: the next line comes after
//   the heroine's walk-in and types over its own time, as after the auto button;
// - on the control bar the arrows light the quick-save button and Enter makes the quick save
//   instead of going on;
// - each question is answered by Tab, the arrows and Enter, the keyboard never leaving its two
//   buttons: the save screen's, the play screen's (F8), the gallery's and the title's exit
//   question.
// - the history opened on route B's umbrella line (the friend's line that carries the player's
//   first name) ends the line with its closing bracket after the words before it, never alone;
// - the quick menu (End) lights each of its plates under the keys, in the order they stand (the
//   quick save's plate "Q1" between "ロード" and "ログ"), and its "Q1" under the pointer too;
// - before any choice the system menu's "前の選択肢へ" looks unavailable, and neither Tab nor the
//   pointer lights it.
// VELMORA_JOURNEY_SHOTS names a folder that keeps a picture of each step.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "raster/geometry.h"
#include "raster/surface.h"
#include "tests/program/demo_play.h"
#include "tests/program/display/journey_harness.h"
#include "tests/support/patience.h"
#include "tests/support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using display_test::kPatience;
using std::chrono::milliseconds;

// The line of the message window, its wait icon left out.
constexpr CIntRect kLine{48, 444, 740, 540};
// Where the heroine walks in from the left, below the clouds.
constexpr CIntRect kWalkIn{0, 170, 400, 440};
// The control bar, and its quick-save button.
constexpr CIntRect kControlBar{0, 566, 800, 600};
constexpr CIntRect kQuickSaveButton{200, 572, 288, 596};
// The title's sky, logo and buttons (the gem turns beside them).
constexpr CIntRect kTitleArea{400, 0, 800, 600};
// The title's buttons, the gallery's scene mode button and its question, the prologue's first
// answer ("うん、行こう") and the play screen's question's "はい".
using demo_play::kCautionYesX;
using demo_play::kCautionYesY;
using demo_play::kGalleryQuestion;
using demo_play::kGalleryX;
using demo_play::kGalleryY;
using demo_play::kNoX;
using demo_play::kNoY;
using demo_play::kSceneModeX;
using demo_play::kSceneModeY;
using demo_play::kStartX;
using demo_play::kStartY;
using demo_play::kYesX;
using demo_play::kYesY;
// The title's "Exit".
constexpr int kExitX = demo_play::kQuitX;
constexpr int kExitY = demo_play::kQuitY;
// The gallery's first scene, as the pointer finds it.
constexpr int kFirstSceneX = 120;
constexpr int kFirstSceneY = 122;
// Where the window's exit question stands over the title.
constexpr CIntRect kExitBox{240, 240, 560, 335};

// The newest write time of the UserData files whose names begin with the prefix.
fs::file_time_type Newest(const std::string& folder, const std::string& prefix) {
  fs::file_time_type newest{};
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().rfind(prefix, 0) != 0) continue;
    newest = std::max(newest, entry.last_write_time());
  }
  return newest;
}

// Waits up to the time for a file of the prefix written after `since`.
bool WaitForWrite(const std::string& folder, const std::string& prefix, fs::file_time_type since,
                  milliseconds patience) {
  test_support::CPatience waiting(patience);
  do {
    if (Newest(folder, prefix) > since) return true;
    std::this_thread::sleep_for(milliseconds(50));
  } while (waiting.Lasts());
  return false;
}

// A file time a moment before now, as the file system's clock keeps it.
fs::file_time_type FileTimeNow() {
  return fs::file_time_type::clock::now() - std::chrono::seconds(1);
}

// The window's words: the points of the area whose red, green and blue are all bright (the scene
// behind the see-through window, the heroine walking in among it, is darker).
std::vector<CIntPoint> Words(const CSurface& picture, const CIntRect& area,
                             std::uint32_t level = 200) {
  std::vector<CIntPoint> points;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      const std::uint32_t pixel = picture.GetPixel(x, y);
      if ((pixel & 0xFF) >= level && ((pixel >> 8) & 0xFF) >= level &&
          ((pixel >> 16) & 0xFF) >= level)
        points.push_back({x, y});
    }
  }
  return points;
}

// The share of the points that are still as bright in the picture.
double Kept(const CSurface& picture, const std::vector<CIntPoint>& points) {
  int kept = 0;
  for (const CIntPoint& point : points) {
    if (!Words(picture, {point.x, point.y, point.x + 1, point.y + 1}).empty()) ++kept;
  }
  return points.empty() ? 0.0 : static_cast<double>(kept) / static_cast<double>(points.size());
}

// The least bright points of a line of text in the window.
constexpr std::size_t kLineWords = 200;

// Waits for a line other than `before` to stand finished in the window (words in it, the wait
// icon beside it); its picture goes to `out`.
bool WaitForNewLine(journey::CGameWindow& game, const CSurface& before, CSurface& out) {
  return game.WaitFor(
      [&](const CSurface& now) {
        return Words(now, kLine).size() > kLineWords &&
               journey::DifferentPixels(now, before, kLine) > 500 && journey::WaitIconShown(now);
      },
      kPatience, &out);
}

// Waits for the line to leave `from`, then for the line it stops at to wait for the player: its
// picture goes to `out`.
bool WaitForLineAfter(journey::CGameWindow& game, const CSurface& from, CSurface& out) {
  return game.WaitFor(
             [&](const CSurface& now) { return journey::DifferentPixels(now, from, kLine) > 500; },
             kPatience) &&
         game.WaitFor(journey::WaitIconShown, kPatience, &out);
}

// Waits for the prologue's question to stand (the whole screen still) and gives the first answer.
bool AnswerFirst(journey::CGameWindow& game) {
  return game.WaitForStill({0, 0, 800, 600}, milliseconds(1000), kPatience) &&
         game.Click(kYesX, kYesY);
}

// A start of the story after a restart: the title, "Start", the first line standing (its picture
// goes to `first`) and Shift held over it; empty when all came, else why not.
std::string SkipFromTheFirstLine(journey::CGameWindow& game, CSurface& first) {
  const std::string title = game.WaitForTitle();
  if (!title.empty()) return title;
  if (!game.Click(kStartX, kStartY)) return "the start was not clicked";
  game.Screen().ParkPointer();
  CSurface blank;
  blank.CreateFilled(800, 600, 0);
  if (!WaitForNewLine(game, blank, first)) return "no first line after the restart";
  return game.Hold("Shift_L", 300) ? "" : "Shift was not held";
}

// The quick menu the keyboard opens (at its place for the keys) over a play with one quick
// save: its plates in the order they stand, "セーブ", "ロード", the quick save's "Q1", "ログ" and
// "文字を消す".
constexpr CIntRect kQuickPlates[] = {
    {300, 132, 500, 168}, {300, 172, 500, 208}, {300, 220, 500, 260},
    {300, 342, 500, 378}, {300, 382, 500, 418},
};
constexpr const char* kQuickPlateNames[] = {"セーブ", "ロード", "Q1", "ログ", "文字を消す"};
// The system menu's plates (200 x 36 at x 300) from "セーブ" to "すべて消す" in tab order, and the
// left ends of "ログ" and "前の選択肢へ", clear of their words.
constexpr CIntRect kSystemPlates[] = {
    {300, 140, 500, 176}, {300, 184, 500, 220}, {300, 236, 500, 272},
    {300, 280, 500, 316}, {300, 332, 500, 368}, {300, 376, 500, 412},
};
constexpr int kReturnPlate = 3;
constexpr CIntRect kLogPlateEnd{304, 240, 344, 268};
constexpr CIntRect kReturnPlateEnd{304, 284, 344, 312};

// The plates of the list that differ from the picture without a light: their indices.
template <std::size_t N>
std::vector<int> LitPlates(const CSurface& now, const CSurface& unlit,
                           const CIntRect (&plates)[N]) {
  std::vector<int> lit;
  for (std::size_t k = 0; k < N; ++k) {
    if (journey::DifferentPixels(now, unlit, plates[k]) > 200) lit.push_back(static_cast<int>(k));
  }
  return lit;
}

class PlayJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    userData = folder.File("UserData");
    const std::string prepared = journey::PrepareFinishedPlay(userData);
    ASSERT_EQ(prepared, "");
    game = std::make_unique<journey::CGameWindow>(userData);
    ASSERT_EQ(game->WaitForTitle(), "");
    ASSERT_TRUE(game->Shot(title));
  }

  // Waits until the line is typed out and waits for the player; its picture goes to `out`.
  void WaitForFinishedLine(CSurface& out) {
    ASSERT_TRUE(game->WaitFor(journey::WaitIconShown, kPatience, &out))
        << "no line waited for the player";
  }

  // The story from the title, its first line finished and the pointer parked outside the window;
  // then the key opens a menu, whose picture, standing still with nothing lit, goes to `menu`.
  void OpenMenuOnTheFirstLine(const std::string& key, CSurface& menu) {
    ASSERT_TRUE(game->Click(kStartX, kStartY));
    game->ParkPointer();
    CSurface firstLine;
    WaitForFinishedLine(firstLine);
    ASSERT_TRUE(game->Press(key));
    ASSERT_TRUE(game->WaitFor(
        [&](const CSurface& now) {
          return journey::DifferentPixels(now, firstLine, {0, 0, 800, 600}) > 5000;
        },
        kPatience))
        << key << " opened no menu";
    ASSERT_TRUE(game->WaitForStill({0, 0, 800, 600}, milliseconds(600), kPatience, &menu));
  }

  // Presses the key and lets what it lights fade in; the picture then goes to `out`.
  void PressAndLook(const std::string& key, CSurface& out) {
    ASSERT_TRUE(game->Press(key));
    ASSERT_TRUE(game->WaitForStill({0, 0, 800, 600}, milliseconds(500), kPatience, &out));
  }

  test_support::CTemporaryFolder folder;
  std::string userData;
  std::unique_ptr<journey::CGameWindow> game;
  CSurface title;
};

TEST_F(PlayJourney, CtrlControlBarAndEveryQuestionByTheKeyboard) {
  // The story from the title; the first line finished.
  ASSERT_TRUE(game->Click(kStartX, kStartY));
  game->Screen().ParkPointer();
  CSurface firstLine;
  WaitForFinishedLine(firstLine);
  game->Keep("play-1-first-line");

  // Ctrl held as a person holds it: auto mode at x1. The line stays while the heroine walks in
  // (a second of the story's time, about half of it at the text speed the finished play left),
  // then the next line types over its own time (about a second of the story's time). Both are
  // told by the pictures drawn, never by how fast this machine draws them: the heroine is seen
  // moving under the first line, and the next line is seen partly typed.
  const std::vector<CIntPoint> firstWords = Words(firstLine, kLine);
  ASSERT_GT(firstWords.size(), 200u);
  ASSERT_TRUE(game->Hold("Control_L", display_test::kKeyHoldMs));
  CSurface shot;
  CSurface walkIn;
  int walkInSteps = 0;
  // The next line begins as the first one goes.
  ASSERT_TRUE(game->WaitFor(
      [&](const CSurface& now) {
        if (Kept(now, firstWords) < 0.5) return true;
        if (walkIn.GetWidth() > 0 && journey::DifferentPixels(now, walkIn, kWalkIn) > 0)
          ++walkInSteps;
        walkIn.Create(now.GetWidth(), now.GetHeight());
        std::copy_n(now.GetPixels(), std::size_t(now.GetWidth()) * now.GetHeight(),
                    walkIn.GetPixels());
        return false;
      },
      kPatience));
  game->Keep("play-2-ctrl-walk-in");
  EXPECT_GE(walkInSteps, 1)
      << "the first line went before the heroine walked in: Ctrl ran the story faster";
  // It is typed once its words have stopped growing for a number of pictures in a row.
  std::vector<std::size_t> counts;
  std::size_t unchanged = 0;
  ASSERT_TRUE(game->WaitFor(
      [&](const CSurface& now) {
        const std::size_t count = Words(now, kLine).size();
        unchanged = !counts.empty() && counts.back() == count ? unchanged + 1 : 0;
        counts.push_back(count);
        return count > kLineWords && unchanged >= 10;
      },
      kPatience));
  const std::size_t typed = counts.back();
  EXPECT_GE(std::count_if(counts.begin(), counts.end(),
                          [&](std::size_t count) { return count > 20 && count < typed * 9 / 10; }),
            1)
      << "the next line stood whole at once: it was not typed";
  game->Keep("play-3-ctrl-next-line");

  // BackSpace ends auto mode; the line waits for the player.
  ASSERT_TRUE(game->Press("BackSpace"));
  CSurface waiting;
  WaitForFinishedLine(waiting);

  // The arrows light the control bar's buttons one after another up to the quick save.
  bool lit = false;
  for (int press = 0; press < 5 && !lit; ++press) {
    CSurface before;
    ASSERT_TRUE(game->Shot(before));
    ASSERT_TRUE(game->Press("Right"));
    ASSERT_TRUE(game->WaitFor(
        [&](const CSurface& now) {
          return journey::DifferentPixels(now, before, kControlBar) != 0;
        },
        kPatience, &shot))
        << "Right lit nothing";
    lit = journey::DifferentPixels(shot, waiting, kQuickSaveButton) != 0;
  }
  ASSERT_TRUE(lit) << "the arrows never lit the quick-save button";
  game->Keep("play-4-quick-save-lit");
  CSurface beforeEnter;
  ASSERT_TRUE(game->Shot(beforeEnter));
  // Enter presses it: a quick save, and the story waits on.
  const fs::file_time_type beforeQuickSave = FileTimeNow();
  ASSERT_TRUE(game->Press("Return"));
  EXPECT_TRUE(WaitForWrite(userData, "Quick", beforeQuickSave, kPatience))
      << "Enter on the lit quick-save button made no quick save";
  std::this_thread::sleep_for(milliseconds(1000));
  ASSERT_TRUE(game->Shot(shot));
  game->Keep("play-5-quick-saved");
  EXPECT_EQ(journey::DifferentPixels(shot, beforeEnter, kLine), 0)
      << "Enter on the lit quick-save button went on with the story";

  // The save screen (F2): Tab and Enter choose the first slot, the question is answered Yes by
  // Tab and Enter, then Esc goes back to the story.
  ASSERT_TRUE(game->Press("F2"));
  ASSERT_TRUE(game->WaitForStill({0, 0, 800, 600}, milliseconds(800), kPatience));
  ASSERT_TRUE(game->Press("Tab"));
  ASSERT_TRUE(game->Press("Return"));
  ASSERT_TRUE(game->WaitForStill({0, 0, 800, 600}, milliseconds(500), kPatience));
  game->Keep("play-6-save-question");
  const fs::file_time_type beforeSave = FileTimeNow();
  ASSERT_TRUE(game->Press("Tab"));
  ASSERT_TRUE(game->Press("Return"));
  EXPECT_TRUE(WaitForWrite(userData, "Play", beforeSave, kPatience))
      << "Tab and Enter did not answer the save screen's question";
  ASSERT_TRUE(game->WaitForStill({0, 0, 800, 600}, milliseconds(500), kPatience));
  game->Keep("play-7-saved");
  ASSERT_TRUE(game->Press("Escape"));
  ASSERT_TRUE(game->WaitForStill(kLine, milliseconds(800), kPatience));

  // The play screen's question (F8, back to the title) opens on No; Tab goes to Yes, never to the
  // control bar behind it, and Enter answers it.
  ASSERT_TRUE(game->Press("F8"));
  ASSERT_TRUE(game->WaitForStill({0, 0, 800, 600}, milliseconds(500), kPatience));
  game->Keep("play-8-title-question");
  ASSERT_TRUE(game->Press("Tab"));
  ASSERT_TRUE(game->Press("Return"));
  const auto onTitle = [&](const CSurface& now) {
    return journey::DifferentPixels(now, title, kTitleArea) < 2000;
  };
  EXPECT_TRUE(game->WaitFor(onTitle, kPatience, &shot))
      << "Tab and Enter did not answer the play screen's question";
  game->Keep("play-9-title-again");
  ASSERT_TRUE(game->WaitForStill(kTitleArea, milliseconds(600), kPatience));

  // The gallery's question before a scene replay: Tab lights Yes, Right No, and Enter answers
  // No: the question goes and the scenes stay.
  ASSERT_TRUE(game->Click(kGalleryX, kGalleryY));
  game->Screen().ParkPointer();
  ASSERT_TRUE(game->WaitForStill({0, 0, 800, 600}, milliseconds(600), kPatience));
  ASSERT_TRUE(game->Click(kSceneModeX, kSceneModeY));
  game->Screen().ParkPointer();
  CSurface scenes;
  ASSERT_TRUE(game->WaitForStill({0, 0, 800, 600}, milliseconds(600), kPatience, &scenes));
  game->Keep("play-10-scenes");
  ASSERT_TRUE(game->Click(kFirstSceneX, kFirstSceneY));
  game->Screen().ParkPointer();
  ASSERT_TRUE(game->WaitForStill({0, 0, 800, 600}, milliseconds(500), kPatience, &shot));
  game->Keep("play-11-gallery-question");
  ASSERT_GT(journey::DifferentPixels(shot, scenes, kGalleryQuestion), 10000) << "no question";
  ASSERT_TRUE(game->Press("Tab"));
  ASSERT_TRUE(game->Press("Right"));
  ASSERT_TRUE(game->Press("Return"));
  const auto questionGone = [&](const CSurface& now) {
    return journey::DifferentPixels(now, scenes, kGalleryQuestion) < 1000;
  };
  EXPECT_TRUE(game->WaitFor(questionGone, kPatience, &shot))
      << "Tab, Right and Enter did not answer the gallery's question";
  game->Keep("play-12-gallery-answered");

  // The title's exit question, the window's own box: it opens on "はい", Tab goes to "いいえ",
  // and Enter answers it: the game goes on.
  ASSERT_TRUE(game->Press("Escape"));
  EXPECT_TRUE(game->WaitFor(onTitle, kPatience));
  ASSERT_TRUE(game->WaitForStill(kTitleArea, milliseconds(600), kPatience));
  ASSERT_TRUE(game->Click(kExitX, kExitY));
  game->Screen().ParkPointer();
  ASSERT_TRUE(game->WaitFor(
      [&](const CSurface& now) { return journey::DifferentPixels(now, title, kExitBox) > 10000; },
      kPatience))
      << "no exit question";
  ASSERT_TRUE(game->Press("Tab"));
  game->Keep("play-13-exit-question");
  ASSERT_TRUE(game->Press("Return"));
  EXPECT_EQ(game->WaitForExit(std::chrono::seconds(2)), -1)
      << "Tab and Enter answered the exit question Yes";
}

// End opens the quick menu over the first line: Tab lights its plates one at a time in the order
// they stand, "Q1" among them, and round again to "セーブ"; the pointer over "Q1" lights it, and
// only it.
TEST_F(PlayJourney, QuickMenuLightsEveryPlateInItsOrder) {
  CSurface menu;
  OpenMenuOnTheFirstLine("End", menu);
  game->Keep("quick-1-open");
  ASSERT_TRUE(LitPlates(menu, menu, kQuickPlates).empty());
  const int expected[] = {0, 1, 2, 3, 4, 0};
  for (std::size_t press = 0; press < std::size(expected); ++press) {
    CSurface shot;
    PressAndLook("Tab", shot);
    const int want = expected[press];
    game->Keep("quick-2-tab-" + std::to_string(press + 1));
    EXPECT_EQ(LitPlates(shot, menu, kQuickPlates), std::vector<int>{want})
        << "Tab " << press + 1 << " did not light " << kQuickPlateNames[want] << " alone";
  }
  // The pointer comes to "Q1": it lights, and the light of the keys goes out.
  const CIntRect& quick = kQuickPlates[2];
  ASSERT_TRUE(game->MoveTo(quick.right - 40, (quick.top + quick.bottom) / 2));
  CSurface hovered;
  ASSERT_TRUE(game->WaitForStill({0, 0, 800, 600}, milliseconds(500), kPatience, &hovered));
  game->Keep("quick-3-pointer-on-q1");
  EXPECT_EQ(LitPlates(hovered, menu, kQuickPlates), std::vector<int>{2})
      << "the pointer over Q1 did not light it alone";
}

// Esc opens the system menu on the first line, before any choice: "前の選択肢へ" is dimmer than
// "ログ" above it, Tab goes from "ログ" straight on to "文字を消す", and the pointer over it lights
// nothing.
TEST_F(PlayJourney, TheWayBackLooksUnavailableBeforeAnyChoice) {
  CSurface menu;
  OpenMenuOnTheFirstLine("Escape", menu);
  game->Keep("return-1-menu");
  EXPECT_LT(journey::MeanLevel(menu, kReturnPlateEnd) + 10, journey::MeanLevel(menu, kLogPlateEnd))
      << "前の選択肢へ looks as available as ログ";
  const int expected[] = {0, 1, 2, 4, 5};
  for (std::size_t press = 0; press < std::size(expected); ++press) {
    CSurface shot;
    PressAndLook("Tab", shot);
    EXPECT_EQ(LitPlates(shot, menu, kSystemPlates), std::vector<int>{expected[press]})
        << "Tab " << press + 1;
  }
  game->Keep("return-2-tab-past");
  const CIntRect& way = kSystemPlates[kReturnPlate];
  ASSERT_TRUE(game->MoveTo(way.right - 30, (way.top + way.bottom) / 2));
  CSurface hovered;
  ASSERT_TRUE(game->WaitForStill({0, 0, 800, 600}, milliseconds(500), kPatience, &hovered));
  game->Keep("return-3-pointer");
  EXPECT_LE(journey::DifferentPixels(hovered, menu, way), 200) << "the pointer lit 前の選択肢へ";
}

// The already-read record over a restart: on the folder of the finished play, Shift held at the
// first line skips the read prologue to its question; after the first answer, Shift held at the
// read route's first line skips it and its ending back to the title.
TEST_F(PlayJourney, ShiftRunsOverTheRouteReadBeforeARestart) {
  ASSERT_TRUE(game->Click(kStartX, kStartY));
  game->Screen().ParkPointer();
  CSurface line;
  WaitForFinishedLine(line);
  ASSERT_TRUE(game->Hold("Shift_L", 300));
  ASSERT_TRUE(AnswerFirst(*game));
  game->Keep("read-1-answered");
  game->Screen().ParkPointer();
  CSurface routeLine;
  ASSERT_TRUE(WaitForNewLine(*game, line, routeLine)) << "no line of the route after the answer";
  game->Keep("read-2-route-line");
  ASSERT_TRUE(game->Hold("Shift_L", 300));
  const auto onTitle = [&](const CSurface& now) {
    return journey::DifferentPixels(now, title, kTitleArea) < 2000;
  };
  CSurface shot;
  EXPECT_TRUE(game->WaitFor(onTitle, kPatience, &shot))
      << "Shift did not skip the route read before";
  game->Keep("read-3-title");
}

// The already-read record in one play on a new folder: the prologue, the first route and the first
// line of its ending read line by line (Enter), then F7 and "はい" back to the question and the
// same answer: Shift held at the route's first line runs over the lines shown and stops at the
// ending's second line, never shown, which then waits for the player.
TEST(PlayReadJourney, ShiftAfterTheWayBackStopsAtTheFirstLineNeverShown) {
  test_support::CTemporaryFolder folder;
  const std::string userData = folder.File("UserData");
  journey::CGameWindow game(userData);
  ASSERT_EQ(game.WaitForTitle(), "");
  CSurface title;
  ASSERT_TRUE(game.Shot(title));
  ASSERT_TRUE(game.Click(kStartX, kStartY));
  game.Screen().ParkPointer();

  // The prologue's six lines, after the window without a line.
  CSurface prologue[7];
  prologue[0].CreateFilled(800, 600, 0);
  for (int i = 1; i <= 6; ++i) {
    ASSERT_TRUE(WaitForNewLine(game, prologue[i - 1], prologue[i])) << "prologue line " << i;
    ASSERT_TRUE(game.Press("Return"));
  }
  ASSERT_TRUE(AnswerFirst(game));
  game.Screen().ParkPointer();
  // The route's three lines and the ending's first, each kept.
  CSurface shown[4];
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(WaitForNewLine(game, i == 0 ? prologue[6] : shown[i - 1], shown[i]))
        << "route line " << i + 1;
    if (i < 3) {
      ASSERT_TRUE(game.Press("Return"));
    }
  }
  game.Keep("way-back-1-ending-first-line");

  // Back to the question and the same answer; the route's first line again.
  ASSERT_TRUE(game.Press("F7"));
  ASSERT_TRUE(game.WaitForStill({0, 0, 800, 600}, milliseconds(500), kPatience));
  ASSERT_TRUE(game.Click(kCautionYesX, kCautionYesY));
  game.Screen().ParkPointer();
  ASSERT_TRUE(AnswerFirst(game));
  game.Screen().ParkPointer();
  CSurface again;
  ASSERT_TRUE(WaitForNewLine(game, shown[3], again)) << "no line of the route after the way back";
  game.Keep("way-back-2-route-again");

  // Shift over the lines shown: the ending's second line stands and waits.
  ASSERT_TRUE(game.Hold("Shift_L", 300));
  CSurface stopped;
  const bool stood = WaitForLineAfter(game, again, stopped);
  game.Keep("way-back-3-skip-stopped");
  ASSERT_GT(journey::DifferentPixels(stopped, title, kTitleArea), 2000)
      << "the skip ran on to the title over lines never shown";
  ASSERT_TRUE(stood) << "the skip never stopped at a line";
  EXPECT_GT(Words(stopped, kLine).size(), kLineWords) << "no line stands";
  for (int i = 0; i < 4; ++i) {
    EXPECT_GT(journey::DifferentPixels(stopped, shown[i], kLine), 500)
        << "the skip stopped at a line shown before (" << i + 1 << ")";
  }
}

// The already-read record through a kill: on a new folder the prologue read line by line (Enter) to
// the friend's first line, a quick save there (F4), one line more, then the program killed as a
// power cut ends it. At the next start Shift held at the first line runs over what was read up to
// the save and stops at the line read after it, which the kill lost.
TEST(PlayReadJourney, WhatWasReadUpToASaveOutlivesAKill) {
  test_support::CTemporaryFolder folder;
  const std::string userData = folder.File("UserData");
  CSurface lines[6];
  {
    journey::CGameWindow game(userData);
    ASSERT_EQ(game.WaitForTitle(), "");
    ASSERT_TRUE(game.Click(kStartX, kStartY));
    game.Screen().ParkPointer();
    lines[0].CreateFilled(800, 600, 0);
    for (int i = 1; i <= 4; ++i) {
      ASSERT_TRUE(WaitForNewLine(game, lines[i - 1], lines[i])) << "prologue line " << i;
      if (i < 4) {
        ASSERT_TRUE(game.Press("Return"));
      }
    }
    const fs::file_time_type beforeSave = FileTimeNow();
    ASSERT_TRUE(game.Press("F4"));
    ASSERT_TRUE(WaitForWrite(userData, "Quick", beforeSave, kPatience)) << "F4 made no quick save";
    ASSERT_TRUE(game.WaitForStill(kLine, milliseconds(800), kPatience));
    ASSERT_TRUE(game.Press("Return"));
    ASSERT_TRUE(WaitForNewLine(game, lines[4], lines[5])) << "no line after the save";
    game.Keep("kill-1-read-after-the-save");
    ASSERT_TRUE(game.Kill());
  }

  journey::CGameWindow game(userData);
  CSurface first;
  ASSERT_EQ(SkipFromTheFirstLine(game, first), "");
  CSurface stopped;
  ASSERT_TRUE(WaitForLineAfter(game, first, stopped)) << "Shift did not move or never stopped";
  game.Keep("kill-2-skip-stopped");
  EXPECT_LT(Kept(stopped, Words(first, kLine)), 0.5)
      << "Shift did not move: nothing read before the kill counts as read";
  EXPECT_GT(Kept(stopped, Words(lines[5], kLine)), 0.95)
      << "the skip did not stop at the line read after the save";
}

// The already-read record through a kill on the title: on a new folder the prologue, the first
// route and its ending read line by line (Enter) back to the title, nothing saved, then the program
// killed as a power cut ends it. At the next start Shift held at the first line runs over the read
// prologue to its question, and after the same answer over the route and its ending to the title.
TEST(PlayReadJourney, WhatWasReadToTheTitleOutlivesAKill) {
  test_support::CTemporaryFolder folder;
  const std::string userData = folder.File("UserData");
  CSurface title;
  const auto onTitle = [&](const CSurface& now) {
    return journey::DifferentPixels(now, title, kTitleArea) < 2000;
  };
  {
    journey::CGameWindow game(userData);
    ASSERT_EQ(game.WaitForTitle(), "");
    ASSERT_TRUE(game.Shot(title));
    ASSERT_TRUE(game.Click(kStartX, kStartY));
    game.Screen().ParkPointer();
    // The prologue's six lines, the first answer, the route's three lines and the ending's three.
    CSurface lines[2];
    lines[0].CreateFilled(800, 600, 0);
    for (int i = 1; i <= 12; ++i) {
      ASSERT_TRUE(WaitForNewLine(game, lines[(i - 1) % 2], lines[i % 2])) << "line " << i;
      ASSERT_TRUE(game.Press("Return"));
      if (i == 6) {
        ASSERT_TRUE(AnswerFirst(game));
        game.Screen().ParkPointer();
      }
    }
    ASSERT_TRUE(game.WaitFor(onTitle, kPatience)) << "the ending did not end at the title";
    game.Keep("title-kill-1-back-on-the-title");
    ASSERT_TRUE(game.Kill());
  }

  journey::CGameWindow game(userData);
  CSurface first;
  ASSERT_EQ(SkipFromTheFirstLine(game, first), "");
  ASSERT_TRUE(game.WaitFor(
      [&](const CSurface& now) { return Kept(now, Words(first, kLine)) < 0.5; }, kPatience))
      << "Shift did not move: nothing read before the kill counts as read";
  ASSERT_TRUE(AnswerFirst(game));
  game.Keep("title-kill-2-answered");
  game.Screen().ParkPointer();
  CSurface routeLine;
  ASSERT_TRUE(WaitForNewLine(game, first, routeLine)) << "no line of the route after the answer";
  ASSERT_TRUE(game.Hold("Shift_L", 300));
  EXPECT_TRUE(game.WaitFor(onTitle, kPatience))
      << "Shift did not skip the route read before the kill";
  game.Keep("title-kill-3-title");
}

}  // namespace

// The white of the window's words, above the pale rain that falls behind the see-through window.
constexpr std::uint32_t kWhiteWords = 250;

// Waits for a line whose words differ from those of `before` to stand finished: the window's
// white words the same for a second and a half, whatever moves behind the see-through window;
// its picture goes to `out`.
bool WaitForNewWords(journey::CGameWindow& game, const CSurface& before, CSurface& out) {
  const std::vector<CIntPoint> old = Words(before, kLine, kWhiteWords);
  std::vector<CIntPoint> words;
  auto changed = Clock::now();
  return game.WaitFor(
      [&](const CSurface& now) {
        std::vector<CIntPoint> current = Words(now, kLine, kWhiteWords);
        if (current != words) {
          words = std::move(current);
          changed = Clock::now();
        }
        return words.size() > kLineWords && words != old &&
               Clock::now() - changed >= milliseconds(1500);
      },
      kPatience, &out);
}

// The history's "Log" (a closing bracket may hang a little past its right edge): its voiced lines
// stand 90 pixels in, their wrapped lines 18 further.
constexpr CIntRect kHistoryLog{44, 100, 740, 500};
constexpr int kHistoryLineLeft = kHistoryLog.left + 90;

// The lines of white words in the history's lines from the lowest up: for each, its top and
// bottom rows and the leftmost and rightmost columns of its words.
std::vector<CIntRect> HistoryLinesFromTheBottom(const CSurface& picture) {
  const auto white = [&](int x, int y) {
    const std::uint32_t pixel = picture.GetPixel(x, y);
    return (pixel & 0xFF) >= 240 && ((pixel >> 8) & 0xFF) >= 240 && ((pixel >> 16) & 0xFF) >= 240;
  };
  std::vector<CIntRect> lines;
  bool inLine = false;
  for (int y = kHistoryLog.bottom - 1; y >= kHistoryLog.top; --y) {
    CIntRect row{kHistoryLog.right, y, kHistoryLineLeft, y + 1};
    for (int x = kHistoryLineLeft; x < kHistoryLog.right; ++x) {
      if (!white(x, y)) continue;
      row.left = std::min(row.left, x);
      row.right = std::max(row.right, x + 1);
    }
    if (row.left >= row.right) {
      inLine = false;
      continue;
    }
    if (!inLine) lines.push_back(row);
    inLine = true;
    CIntRect& line = lines.back();
    line.top = y;
    line.left = std::min(line.left, row.left);
    line.right = std::max(line.right, row.right);
  }
  return lines;
}

// On a new folder, with the name the player starts with (ナナシ): the prologue read line by line
// (Enter), the second answer, route B read past the friend's line with the umbrella (whose name
// makes it a little longer than a line of the history) to the heroine's answer; Page Up opens the
// history, where the line above the answer is the end of the umbrella line: its closing bracket
// with the words before it, never alone.
TEST(PlayHistoryJourney, TheUmbrellaLinesClosingBracketNeverStandsAloneInTheHistory) {
  test_support::CTemporaryFolder folder;
  journey::CGameWindow game(folder.File("UserData"));
  ASSERT_EQ(game.WaitForTitle(), "");
  ASSERT_TRUE(game.Click(kStartX, kStartY));
  game.Screen().ParkPointer();
  // The window without a line, the prologue's six lines, then route B's: the heroine's line,
  // the narration, the friend's with the umbrella and the heroine's answer.
  CSurface lines[11];
  lines[0].CreateFilled(800, 600, 0);
  for (int i = 1; i <= 10; ++i) {
    if (i == 7) {
      ASSERT_TRUE(game.WaitForStill({0, 0, 800, 600}, milliseconds(1000), kPatience));
      ASSERT_TRUE(game.Click(kNoX, kNoY));
      game.Screen().ParkPointer();
    }
    ASSERT_TRUE(WaitForNewWords(game, lines[i - 1], lines[i])) << "line " << i;
    if (i != 10) {
      ASSERT_TRUE(game.Press("Return"));
    }
  }
  const CSurface& line = lines[10];
  game.Keep("history-1-answer");

  ASSERT_TRUE(game.Press("Prior"));
  CSurface history;
  ASSERT_TRUE(game.WaitFor(
      [&](const CSurface& now) { return journey::DifferentPixels(now, line, kLine) > 5000; },
      kPatience))
      << "Page Up did not open the history";
  ASSERT_TRUE(game.WaitForStill({0, 0, 800, 600}, milliseconds(800), kPatience, &history));
  game.Keep("history-2-open");
  const std::vector<CIntRect> shown = HistoryLinesFromTheBottom(history);
  ASSERT_GE(shown.size(), 2u) << "the history shows no lines";
  // One full-width character of the history's lines is 18 pixels wide: the closing bracket alone
  // takes less than that, the end of a line with words before its bracket more.
  const CIntRect& umbrellaEnd = shown[1];
  EXPECT_GT(umbrellaEnd.right - umbrellaEnd.left, 36)
      << "the line above the answer holds the closing bracket alone (" << umbrellaEnd.left << " to "
      << umbrellaEnd.right << ", rows " << umbrellaEnd.top << " to " << umbrellaEnd.bottom << ")";
}
