// A run recorded in the real window that visits the gallery's music room replays: on a fresh
// folder the title, ギャラリー, 音楽, two seconds there while the title's piece plays on (its
// position slider moving, the spectrum's bars rising and falling); then the room's own piece
// played once through (the repeat mode cycled to "once"), paused, sent near its end on the
// slider, played on, paused and played on again until it ends; 戻る, おわる and はい, each a click
// held as a person holds it after the pointer's real motion. The record then replays headless
// and in the window, every frame as recorded (exit 0): what the room shows of the piece, and
// where a pause holds it and so when it ends, follow the record and the run's own clock, not how
// far the sound device has mixed.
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
    // paused and sent near its end on the slider, played on; a second pause held for a moment
    // and played on again to its end, where the play button comes back.
    const struct {
      int x;
      int y;
      std::chrono::milliseconds after;
    } kOnceThrough[] = {
        {kFirstPieceX, kFirstPieceY, 500ms},  // plays, looping
        {kRepeatX, kControlY, 300ms},          // to the end of the pass
        {kRepeatX, kControlY, 300ms},          // once
        {kPlayX, kControlY, 300ms},            // paused
        {kNearTheEndX, kSliderBarY, 300ms},    // held at 20 s
        {kPlayX, kControlY, 1s},               // plays on
        {kPlayX, kControlY, 500ms},            // paused where the device had played it
        {kPlayX, kControlY, 0ms},              // plays on to the end
    };
    for (const auto& step : kOnceThrough) {
      ASSERT_TRUE(game.Click(step.x, step.y));
      std::this_thread::sleep_for(step.after);
    }
    ASSERT_TRUE(game.MoveTo(400, 300));
    CSurface playing;
    ASSERT_TRUE(game.WaitForStill(kPlayButton, 300ms, kPatience, &playing));
    const auto ended = [&](const CSurface& shot) {
      return journey::DifferentPixels(shot, playing, kPlayButton) > 0;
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
