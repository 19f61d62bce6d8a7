// A quick save that cannot be read, loaded in the real window as a person does on the folder a
// finished play leaves: in the story F4 saves, F9 and はい end the game; the quick save is cut to
// 1,000 bytes; the game starts again, はじめから, F3 asks to load it, はい. The box tells of the
// damaged file; OK closes it, and the story stands again as it stood before F3, not gone black,
// and the next key acts (Esc opens the system menu). The file stays as it was cut.
// VELMORA_JOURNEY_SHOTS names a folder that keeps a picture of each step.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "raster/geometry.h"
#include "raster/surface.h"
#include "tests/program/demo_play.h"
#include "tests/program/display/journey_harness.h"
#include "tests/support/temporary_folder.h"

namespace {

using display_test::kPatience;
using namespace std::chrono_literals;

namespace fs = std::filesystem;

// The story's picture above the message window.
constexpr CIntRect kStoryPicture{0, 0, 800, 480};
// The middle of the story, where the question and the box stand.
constexpr CIntRect kMiddle{200, 230, 600, 370};
// The system menu's plates, from "セーブ" to "とじる".
constexpr CIntRect kSystemMenu{300, 140, 500, 508};

bool Covered(const CSurface& now, const CSurface& before, const CIntRect& area) {
  return journey::DifferentPixels(now, before, area) > 1500;
}
bool AsBefore(const CSurface& now, const CSurface& before, const CIntRect& area) {
  return journey::DifferentPixels(now, before, area) < 300;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class QuickLoadJourney : public testing::Test {
 protected:
  // The game on the folder, "はじめから" clicked, and its first line waiting for the player.
  void StartStory() {
    game = std::make_unique<journey::CGameWindow>(userData);
    ASSERT_EQ(game->WaitForTitle(), "");
    ASSERT_TRUE(game->Click(demo_play::kStartX, demo_play::kStartY));
    ASSERT_TRUE(game->WaitFor(journey::WaitIconShown, kPatience)) << "the story did not start";
    ASSERT_TRUE(game->WaitForStill(kStoryPicture, 800ms, kPatience));
  }

  test_support::CTemporaryFolder folder{"velmora-journey"};
  const std::string userData = folder.File("UserData");
  const fs::path quick = fs::path(userData) / "Quick01.dat";
  std::unique_ptr<journey::CGameWindow> game;
};

TEST_F(QuickLoadJourney, ADamagedQuickSaveLeavesTheStoryAsItStood) {
  ASSERT_EQ(journey::PrepareFinishedPlay(userData), "");
  fs::remove(quick);
  StartStory();
  if (HasFatalFailure()) return;

  // F4 saves; F9 asks to end the game, はい ends it.
  ASSERT_TRUE(game->Press("F4"));
  ASSERT_TRUE(game->WaitFor([&](const CSurface&) { return fs::exists(quick); }, kPatience))
      << "F4 made no quick save";
  std::this_thread::sleep_for(500ms);
  CSurface story;
  ASSERT_TRUE(game->Shot(story));
  ASSERT_TRUE(game->Press("F9"));
  ASSERT_TRUE(
      game->WaitFor([&](const CSurface& now) { return Covered(now, story, kMiddle); }, kPatience))
      << "F9 asked nothing";
  ASSERT_TRUE(game->WaitForStill(kMiddle, 500ms, kPatience));
  ASSERT_TRUE(game->Click(demo_play::kCautionYesX, demo_play::kCautionYesY));
  ASSERT_EQ(game->WaitForExit(std::chrono::seconds(60)), 0) << "はい did not end the game";
  game.reset();

  // The quick save cut short, and the game started again.
  fs::resize_file(quick, 1000);
  const std::string cut = ReadBytes(quick);
  StartStory();
  if (HasFatalFailure()) return;
  CSurface before;
  ASSERT_TRUE(game->Shot(before));
  game->Keep("quickload-1-story");

  // F3 asks; はい loads, and the box tells of the damaged file.
  ASSERT_TRUE(game->Press("F3"));
  ASSERT_TRUE(
      game->WaitFor([&](const CSurface& now) { return Covered(now, before, kMiddle); }, kPatience))
      << "F3 asked nothing";
  CSurface asked;
  ASSERT_TRUE(game->WaitForStill(kMiddle, 500ms, kPatience, &asked));
  game->Keep("quickload-2-question");
  ASSERT_TRUE(game->Click(demo_play::kCautionYesX, demo_play::kCautionYesY));
  ASSERT_TRUE(
      game->WaitFor([&](const CSurface& now) { return Covered(now, asked, kMiddle); }, kPatience))
      << "はい showed no box";
  ASSERT_TRUE(game->WaitForStill(kMiddle, 500ms, kPatience));
  game->Keep("quickload-3-box");

  // OK: the story as it stood.
  ASSERT_TRUE(game->Press("Return"));
  CSurface after;
  const bool back = game->WaitFor(
      [&](const CSurface& now) { return AsBefore(now, before, kStoryPicture); }, kPatience, &after);
  game->Keep("quickload-4-after-the-box");
  ASSERT_TRUE(back) << "the story did not come back: its picture's mean level is "
                    << journey::MeanLevel(after, kStoryPicture);
  ASSERT_TRUE(game->WaitForStill(kStoryPicture, 600ms, kPatience, &after));

  // The next key acts: Esc opens the system menu.
  ASSERT_TRUE(game->Press("Escape"));
  const bool acted = game->WaitFor(
      [&](const CSurface& now) { return Covered(now, after, kSystemMenu); }, kPatience);
  game->Keep("quickload-5-next-key");
  EXPECT_TRUE(acted) << "Esc after the box did nothing";
  EXPECT_EQ(ReadBytes(quick), cut) << "the quick save changed";
}

}  // namespace
