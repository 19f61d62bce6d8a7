// A run recorded in the real window that visits the gallery's music room replays: on a fresh
// folder the title, ギャラリー, 音楽, two seconds there while the title's piece plays on (its
// position slider moving, the spectrum's bars rising and falling); then the room's own piece
// played once through (the repeat mode cycled to "once"), paused, played on and paused again,
// sent near its end on the slider while paused, and played on until it ends; 戻る, おわる and
// はい, each a click held as a person holds it after the pointer's real motion. The record then
// replays headless and in the window, every frame as recorded (exit 0): what the room shows of the
// piece, and where a pause holds it and so when it ends, follow the record and the run's own clock,
// not how far the sound device has mixed.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "raster/geometry.h"
#include "raster/surface.h"
#include "tests/program/demo_play.h"
#include "tests/program/display/demo_data_folder.h"
#include "tests/program/display/journey_harness.h"
#include "tests/support/temporary_folder.h"

namespace {

using namespace std::chrono_literals;
using display_test::CChild;
using display_test::kPatience;

// The gallery's 音楽 and 戻る, the music page's first piece, the controls' play or pause and
// repeat buttons, and the slider's bar at 20 s of the 25 s piece, in the picture's coordinates.
constexpr int kMusicModeX = 646, kMusicModeY = 37;
constexpr int kGalleryExitX = 742, kGalleryExitY = 36;
constexpr int kFirstPieceX = 213, kFirstPieceY = 100;
constexpr int kPlayX = 74, kRepeatX = 154, kControlY = 561;
constexpr int kNearTheEndX = 450, kSliderBarY = 560;
constexpr CIntRect kPlayButton{56, 546, 92, 576};
// The gallery's heading and page buttons, the same whenever the gallery stands.
constexpr CIntRect kHeading{0, 0, 460, 70};
// The music room's controls: the position slider and the spectrum's bars.
constexpr CIntRect kSlider{186, 540, 530, 580};
constexpr CIntRect kSpectrum{540, 540, 800, 600};
// The exit question's box.
constexpr CIntRect kQuestionBox{215, 222, 585, 380};

// Replays the record headless or in the window (with `window`) on a folder of its own: its exit
// code, which is 0 once every frame matched the record.
int Replay(const std::string& record, const std::string& userData, bool window) {
  std::vector<std::string> arguments{"--replay", record,   "--data",
                                     kDemoData,  "--user-data", userData};
  if (window) arguments.push_back("--window");
  CChild replay(arguments);
  if (!replay.Started()) return -1;
  return replay.WaitForExit(kPatience, display_test::Wait::kLongWork);
}

// The middle of the position slider's knob, the light part of the bar's row; -1 when none shows.
int KnobX(const CSurface& shot) {
  int sum = 0;
  int count = 0;
  for (int x = kSlider.left; x < kSlider.right; ++x) {
    if (((shot.GetPixel(x, kSliderBarY) >> 16) & 0xFF) >= 0xC0) {
      sum += x;
      ++count;
    }
  }
  return count == 0 ? -1 : sum / count;
}

}  // namespace

TEST(MusicJourney, ARecordedVisitToTheMusicRoomReplaysHeadlessAndInTheWindow) {
  test_support::CTemporaryFolder folder("journey-music");
  const std::string record = folder.File("music.rec");
  {
    journey::CGameWindow game(folder.File("UserData"), {"--record", record});
    ASSERT_EQ(game.WaitForTitle(), "");
    CSurface title;
    ASSERT_TRUE(game.Shot(title));

    ASSERT_TRUE(game.Click(demo_play::kGalleryX, demo_play::kGalleryY));
    ASSERT_TRUE(game.WaitForStill(kHeading, 400ms, kPatience));
    CSurface gallery;
    ASSERT_TRUE(game.Shot(gallery));
    ASSERT_TRUE(game.Click(kMusicModeX, kMusicModeY));
    // The controls come in at the foot of the page and the piece plays on: the slider moves.
    const auto controlsShown = [&](const CSurface& shot) {
      return journey::DifferentPixels(shot, gallery, kSlider) > 0;
    };
    ASSERT_TRUE(game.WaitFor(controlsShown, kPatience)) << "the music room's controls did not come";
    std::this_thread::sleep_for(1s);
    CSurface early;
    ASSERT_TRUE(game.Shot(early));
    ASSERT_TRUE(game.Keep("music_room"));
    for (const CIntRect& area : {kSlider, kSpectrum}) {
      const auto moved = [&](const CSurface& shot) {
        return journey::DifferentPixels(shot, early, area) > 0;
      };
      EXPECT_TRUE(game.WaitFor(moved, kPatience)) << "the slider or the spectrum stood still";
    }

    // The first piece once through: played, the repeat mode from "again" to "all" to "once",
    // paused, played on for a moment and paused again, then sent near its end on the slider. The
    // piece's clock is the real clock while it plays, so nothing the test does while it plays
    // near its end may take longer than what is left of it: the steps before its end are taken
    // while it is paused, each shown before the next.
    const struct {
      int x;
      int y;
      std::chrono::milliseconds after;
    } kOnceThrough[] = {
        {kFirstPieceX, kFirstPieceY, 500ms},  // plays, looping
        {kRepeatX, kControlY, 300ms},         // to the end of the pass
        {kRepeatX, kControlY, 300ms},         // once
        {kPlayX, kControlY, 300ms},           // paused
        {kPlayX, kControlY, 1s},              // plays on
        {kPlayX, kControlY, 0ms},             // paused where the device had played it
    };
    for (const auto& step : kOnceThrough) {
      ASSERT_TRUE(game.Click(step.x, step.y));
      std::this_thread::sleep_for(step.after);
    }
    ASSERT_TRUE(game.MoveTo(400, 300));
    const CIntRect controls{kPlayButton.left, kSlider.top, kSlider.right, kSlider.bottom};
    CSurface paused;
    ASSERT_TRUE(game.WaitForStill(controls, 300ms, kPatience, &paused));
    ASSERT_TRUE(game.Click(kNearTheEndX, kSliderBarY));
    ASSERT_TRUE(game.MoveTo(400, 300));
    const auto heldNearTheEnd = [&](const CSurface& shot) {
      return journey::DifferentPixels(shot, paused, kPlayButton) == 0 &&
             journey::DifferentPixels(shot, paused, kSlider) > 0;
    };
    ASSERT_TRUE(game.WaitFor(heldNearTheEnd, kPatience)) << "the slider did not hold the piece";
    CSurface held;
    ASSERT_TRUE(game.WaitForStill(controls, 300ms, kPatience, &held));
    // Played on to its end: the play button changes (its sign stays as it was while the piece
    // plays and while a pause holds it, and comes back at the end), and the slider's knob stands
    // at the bar's end, more than half of the way there from where the pause held it.
    const int heldKnob = KnobX(held);
    ASSERT_GT(heldKnob, KnobX(paused));
    ASSERT_TRUE(game.Click(kPlayX, kControlY));
    ASSERT_TRUE(game.MoveTo(400, 300));
    const auto ended = [&](const CSurface& shot) {
      return journey::DifferentPixels(shot, held, kPlayButton) > 0 &&
             KnobX(shot) > (heldKnob + kSlider.right) / 2;
    };
    ASSERT_TRUE(game.WaitFor(ended, kPatience)) << "the piece did not end";
    ASSERT_TRUE(game.Keep("music_room_ended"));

    ASSERT_TRUE(game.Click(kGalleryExitX, kGalleryExitY));
    const auto titleBack = [&](const CSurface& shot) {
      return journey::DifferentPixels(shot, title, {400, 0, 800, 600}) == 0;
    };
    ASSERT_TRUE(game.WaitFor(titleBack, kPatience)) << "the title did not come back";
    ASSERT_TRUE(game.Click(demo_play::kQuitX, demo_play::kQuitY));
    const auto questionShown = [&](const CSurface& shot) {
      return journey::DifferentPixels(shot, title, kQuestionBox) > 0;
    };
    ASSERT_TRUE(game.WaitFor(questionShown, kPatience)) << "no question came";
    ASSERT_TRUE(game.WaitForStill(kQuestionBox, 300ms, kPatience));
    ASSERT_TRUE(game.Press("Return"));
    ASSERT_EQ(game.WaitForExit(std::chrono::seconds(20)), 0);
  }

  for (const bool window : {false, true}) {
    SCOPED_TRACE(window ? "in the window" : "headless");
    EXPECT_EQ(Replay(record, folder.File(window ? "WindowUserData" : "HeadlessUserData"), window),
              0)
        << "the record of the visit does not replay";
  }
}
