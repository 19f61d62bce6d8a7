// The save and load screen in the real window, played as a person does on a folder a finished
// play leaves (its two saves on the first page): the story started, the pointer resting where the
// first slot will be, F1 opens the load screen under it, and the slot under the pointer is lit and
// shows its details on the plate at the foot of the screen, as the keys' focus does; the pointer
// moved to the next save lights that one alone and shows its details; the pointer over an empty
// slot lights nothing and leaves no details.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "raster/geometry.h"
#include "raster/surface.h"
#include "tests/program/demo_play.h"
#include "tests/program/display/journey_harness.h"
#include "tests/support/temporary_folder.h"

namespace {

using namespace std::chrono_literals;

// The title's "はじめから".
constexpr int kStartButtonX = demo_play::kStartX;
constexpr int kStartButtonY = demo_play::kStartY;
// The first page's slots: five columns, four rows, the panels' centres; a panel's frame is
// 128 x 98 around its centre.
constexpr int kColumnX[] = {120, 260, 400, 540, 680};
constexpr int kRowY[] = {123, 236, 349, 462};
// The plate of the details, in the bar at the foot of the screen.
constexpr CIntRect kPlate{362, 534, 662, 596};
// A corner of the control bar left of its buttons, dark in the story and bright on the title.
constexpr CIntRect kBarCorner{0, 584, 6, 600};

bool Near(std::uint32_t pixel, int red, int green, int blue) {
  const int r = static_cast<int>((pixel >> 16) & 0xFF);
  const int g = static_cast<int>((pixel >> 8) & 0xFF);
  const int b = static_cast<int>(pixel & 0xFF);
  return std::abs(r - red) < 24 && std::abs(g - green) < 24 && std::abs(b - blue) < 24;
}

int CountNear(const CSurface& picture, const CIntRect& area, int red, int green, int blue) {
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x)
      count += Near(picture.GetPixel(x, y), red, green, blue);
  }
  return count;
}

// The left edge of the slot's frame, where the lit frame's gold stands.
CIntRect FrameEdge(int slot) {
  const int x = kColumnX[slot % 5] - 64;
  const int y = kRowY[slot / 5];
  return CIntRect{x, y - 30, x + 7, y + 30};
}
bool IsLit(const CSurface& picture, int slot) {
  return CountNear(picture, FrameEdge(slot), 255, 206, 150) > 60;
}
// The plate's cream rim.
bool ShowsPlate(const CSurface& picture) { return CountNear(picture, kPlate, 252, 230, 200) > 300; }

TEST(SaveLoadJourney, AHoveredSlotIsLitAndShowsItsDetails) {
  test_support::CTemporaryFolder folder("velmora-journey");
  const std::string userData = folder.File("UserData");
  ASSERT_EQ(journey::PrepareFinishedPlay(userData), "");
  journey::CGameWindow game(userData);
  ASSERT_EQ(game.WaitForTitle(), "");

  ASSERT_TRUE(game.Click(kStartButtonX, kStartButtonY));
  ASSERT_TRUE(game.WaitFor(
      [](const CSurface& shot) { return journey::MeanLevel(shot, kBarCorner) < 60; }, 20s))
      << "the story did not start";
  std::this_thread::sleep_for(1s);

  // The pointer rests where the first save's slot will be; F1 opens the load screen under it.
  ASSERT_TRUE(game.MoveTo(kColumnX[0], kRowY[0]));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(game.Press("F1"));
  CSurface screen;
  // The second slot's frame at rest: the load screen stands.
  ASSERT_TRUE(game.WaitFor(
      [](const CSurface& shot) { return CountNear(shot, FrameEdge(1), 200, 184, 220) > 60; }, 10s))
      << "the load screen did not open";
  const auto firstLit = [](const CSurface& shot) { return IsLit(shot, 0) && ShowsPlate(shot); };
  EXPECT_TRUE(game.WaitFor(firstLit, 1500ms, &screen))
      << "the slot under the pointer is not lit or shows no details";
  game.Keep("saveload_first_slot_under_the_pointer");
  EXPECT_FALSE(IsLit(screen, 1));
  CSurface firstDetails;
  ASSERT_TRUE(game.WaitForStill(kPlate, 300ms, 3s, &firstDetails));

  // The second save: it alone is lit, and the plate tells its details.
  ASSERT_TRUE(game.MoveTo(kColumnX[1], kRowY[0]));
  const auto secondLit = [](const CSurface& shot) {
    return IsLit(shot, 1) && !IsLit(shot, 0) && ShowsPlate(shot);
  };
  EXPECT_TRUE(game.WaitFor(secondLit, 1500ms, &screen))
      << "the second slot is not the one lit, or shows no details";
  CSurface secondDetails;
  ASSERT_TRUE(game.WaitForStill(kPlate, 300ms, 3s, &secondDetails));
  EXPECT_GT(journey::DifferentPixels(firstDetails, secondDetails, kPlate), 50)
      << "the plate shows the same details for both saves";
  game.Keep("saveload_second_slot_hovered");

  // An empty slot: nothing lit, no details.
  ASSERT_TRUE(game.MoveTo(kColumnX[2], kRowY[1]));
  const auto nothingLit = [](const CSurface& shot) {
    return !IsLit(shot, 0) && !IsLit(shot, 1) && !IsLit(shot, 7) && !ShowsPlate(shot);
  };
  EXPECT_TRUE(game.WaitFor(nothingLit, 2s, &screen)) << "a slot stays lit or details stay shown";
  game.Keep("saveload_empty_slot_hovered");
}

}  // namespace
