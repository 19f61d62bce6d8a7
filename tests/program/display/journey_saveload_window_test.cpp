// The save and load screen in the real window, played as a person does on a folder a finished
// play leaves (its two saves on the first page):
// - the story started, the pointer resting where the first slot will be, F1 opens the load screen
//   under it, and the slot under the pointer is lit and shows its details on the plate at the foot
//   of the screen, as the keys' focus does; the pointer moved to the next save lights that one
//   alone and shows its details; the pointer over an empty slot lights nothing and leaves no
//   details;
// - a file command's prompt stands alone in the bar, the details of the slot just saved into gone
//   while the command picks its slots;
// - the save screen opened on the quick saves' page, which the load screen showed last, looks
//   unavailable all over, its empty slots too, and a click on one of them saves nothing.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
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

// The title's "はじめから".
constexpr int kStartButtonX = demo_play::kStartX;
constexpr int kStartButtonY = demo_play::kStartY;
// The first page's slots: five columns, four rows, the panels' centres; a panel's frame is
// 128 x 98 around its centre.
constexpr int kColumnX[] = {120, 260, 400, 540, 680};
constexpr int kRowY[] = {123, 236, 349, 462};
// The plate of the details, in the bar at the foot of the screen.
constexpr CIntRect kPlate{362, 534, 662, 596};
using demo_play::kBarCorner;
// The middle of the bar's button "複写" (104 x 36 at 136, 546).
constexpr int kCopyX = 188;
constexpr int kCopyY = 564;
// The tab of the quick saves' page "Quick" (84 x 36 at 690, 18).
constexpr int kQuickPageX = 732;
constexpr int kQuickPageY = 36;
// A point of the bar between the file commands and "戻る", over no button.
constexpr int kAsideX = 400;
constexpr int kAsideY = 580;
// A file command's prompt stands in the bar (312 x 36 at 358, 546); the plate of the details
// reaches above and below it.
constexpr CIntRect kPlateAbovePrompt{362, 534, 662, 546};
constexpr CIntRect kPlateBelowPrompt{362, 582, 662, 596};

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
// The plate's rim beside a file command's prompt, where the plate alone lies.
bool ShowsPlateBesidePrompt(const CSurface& picture) {
  return CountNear(picture, kPlateAbovePrompt, 252, 230, 200) +
             CountNear(picture, kPlateBelowPrompt, 252, 230, 200) >
         100;
}

// A slot's panel, 128 x 98 around its centre.
CIntRect PanelArea(int slot) {
  const int x = kColumnX[slot % 5];
  const int y = kRowY[slot / 5];
  return CIntRect{x - 64, y - 49, x + 64, y + 49};
}

constexpr CIntRect kWholeScreen{0, 0, 800, 600};
// A screen opened or closed over the picture: most of it changed.
std::function<bool(const CSurface&)> Changed(const CSurface& before) {
  return [picture = &before](const CSurface& shot) {
    return journey::DifferentPixels(shot, *picture, kWholeScreen) > 200000;
  };
}

// The save files of the folder (numbered and quick saves) with their bytes.
std::map<std::string, std::string> SaveFiles(const std::string& userData) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(userData)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("Play", 0) != 0 && name.rfind("Quick", 0) != 0) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[name].assign(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

// Starts the game on the folder and the story in it; empty when the story stands, else why not.
std::string StartTheStory(journey::CGameWindow& game) {
  const std::string title = game.WaitForTitle();
  if (!title.empty()) return title;
  if (!game.Click(kStartButtonX, kStartButtonY)) return "the start was not clicked";
  if (!game.WaitFor([](const CSurface& shot) { return journey::MeanLevel(shot, kBarCorner) < 60; },
                    kPatience))
    return "the story did not start";
  std::this_thread::sleep_for(1s);
  return "";
}

// A finished play's folder with the save question turned off, so that a slot that takes a click
// saves at once; the game started on it, the story standing with the pointer aside in the bar,
// and the story's picture.
class SaveLoadJourneyWithoutTheSaveQuestion : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(journey::PrepareFinishedPlay(m_userData), "");
    const std::string file = m_userData + "/VLConfig.ini";
    std::ifstream in(file, std::ios::binary);
    std::string settings((std::istreambuf_iterator<char>(in)), {});
    const std::string asked = "IsCautionSave\t\t= true";
    const std::size_t at = settings.find(asked);
    ASSERT_NE(at, std::string::npos) << settings;
    settings.replace(at, asked.size(), "IsCautionSave\t\t= false");
    std::ofstream(file, std::ios::binary) << settings;
    m_game = std::make_unique<journey::CGameWindow>(m_userData);
    ASSERT_EQ(StartTheStory(*m_game), "");
    ASSERT_TRUE(m_game->MoveTo(kAsideX, kAsideY));
    ASSERT_TRUE(m_game->Shot(m_story));
  }

  test_support::CTemporaryFolder m_folder{"velmora-journey"};
  const std::string m_userData = m_folder.File("UserData");
  std::unique_ptr<journey::CGameWindow> m_game;
  CSurface m_story;
};

TEST(SaveLoadJourney, AHoveredSlotIsLitAndShowsItsDetails) {
  test_support::CTemporaryFolder folder("velmora-journey");
  const std::string userData = folder.File("UserData");
  ASSERT_EQ(journey::PrepareFinishedPlay(userData), "");
  journey::CGameWindow game(userData);
  ASSERT_EQ(StartTheStory(game), "");

  // The pointer rests where the first save's slot will be; F1 opens the load screen under it.
  ASSERT_TRUE(game.MoveTo(kColumnX[0], kRowY[0]));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(game.Press("F1"));
  CSurface screen;
  // The second slot's frame at rest: the load screen stands.
  ASSERT_TRUE(game.WaitFor(
      [](const CSurface& shot) { return CountNear(shot, FrameEdge(1), 200, 184, 220) > 60; },
      kPatience))
      << "the load screen did not open";
  const auto firstLit = [](const CSurface& shot) { return IsLit(shot, 0) && ShowsPlate(shot); };
  EXPECT_TRUE(game.WaitFor(firstLit, kPatience, &screen))
      << "the slot under the pointer is not lit or shows no details";
  game.Keep("saveload_first_slot_under_the_pointer");
  EXPECT_FALSE(IsLit(screen, 1));
  CSurface firstDetails;
  ASSERT_TRUE(game.WaitForStill(kPlate, 300ms, kPatience, &firstDetails));

  // The second save: it alone is lit, and the plate tells its details.
  ASSERT_TRUE(game.MoveTo(kColumnX[1], kRowY[0]));
  const auto secondLit = [](const CSurface& shot) {
    return IsLit(shot, 1) && !IsLit(shot, 0) && ShowsPlate(shot);
  };
  EXPECT_TRUE(game.WaitFor(secondLit, kPatience, &screen))
      << "the second slot is not the one lit, or shows no details";
  CSurface secondDetails;
  ASSERT_TRUE(game.WaitForStill(kPlate, 300ms, kPatience, &secondDetails));
  EXPECT_GT(journey::DifferentPixels(firstDetails, secondDetails, kPlate), 50)
      << "the plate shows the same details for both saves";
  game.Keep("saveload_second_slot_hovered");

  // An empty slot: nothing lit, no details.
  ASSERT_TRUE(game.MoveTo(kColumnX[2], kRowY[1]));
  const auto nothingLit = [](const CSurface& shot) {
    return !IsLit(shot, 0) && !IsLit(shot, 1) && !IsLit(shot, 7) && !ShowsPlate(shot);
  };
  EXPECT_TRUE(game.WaitFor(nothingLit, kPatience, &screen))
      << "a slot stays lit or details stay shown";
  game.Keep("saveload_empty_slot_hovered");
}

// A player who turned the save question off saves into an empty slot of the bottom row, whose
// details then show on the plate, and goes down to 複写 beside it: the prompt for the save to copy
// stands alone in the bar, and so does the prompt for the place to copy to once the save is
// picked; neither lies over the plate.
TEST_F(SaveLoadJourneyWithoutTheSaveQuestion, AFileCommandsPromptStandsAlone) {
  journey::CGameWindow& game = *m_game;
  // F2 opens the save screen on its first page.
  ASSERT_TRUE(game.Press("F2"));
  ASSERT_TRUE(game.WaitFor(Changed(m_story), kPatience)) << "the save screen did not open";
  ASSERT_TRUE(game.WaitForStill(kWholeScreen, 800ms, kPatience));

  // The empty slot at the second column of the bottom row: saved at once, its details shown.
  constexpr int kSlot = 16;
  ASSERT_TRUE(game.Click(kColumnX[kSlot % 5], kRowY[kSlot / 5]));
  CSurface screen;
  ASSERT_TRUE(game.WaitFor(
      [&](const CSurface& shot) {
        return ShowsPlate(shot) && std::filesystem::exists(m_userData + "/Play0017.dat");
      },
      kPatience))
      << "the slot saved into shows no details";
  ASSERT_TRUE(game.WaitForStill(kPlate, 600ms, kPatience));
  game.Keep("saveload_saved_details");

  // 複写, straight below: the prompt for the save to copy.
  ASSERT_TRUE(game.Click(kCopyX, kCopyY));
  ASSERT_TRUE(game.WaitForStill(kWholeScreen, 800ms, kPatience, &screen));
  game.Keep("saveload_copy_prompt");
  EXPECT_FALSE(ShowsPlateBesidePrompt(screen)) << "the details lie under the copy's prompt";

  // The save just made, picked: the prompt for the place to copy to.
  ASSERT_TRUE(game.Click(kColumnX[kSlot % 5], kRowY[kSlot / 5]));
  ASSERT_TRUE(game.WaitForStill(kWholeScreen, 800ms, kPatience, &screen));
  game.Keep("saveload_copy_target_prompt");
  EXPECT_FALSE(ShowsPlateBesidePrompt(screen)) << "the details lie under the target's prompt";
}

// A player who turned the save question off looks at the quick saves on the load screen (F1,
// "Quick") and goes back to the story; F2 opens the save screen on that page, where no slot takes
// a save: its panels, the quick save's and the empty ones alike, lie darker than on the load
// screen and far darker than the empty slots of the first page, which do take one. A click on an
// empty quick slot saves nothing; the first page, turned to with the key 1 after it, shows that
// the click has been taken.
TEST_F(SaveLoadJourneyWithoutTheSaveQuestion, TheQuickPageLooksUnavailableWhileSaving) {
  journey::CGameWindow& game = *m_game;
  ASSERT_TRUE(game.Press("F1"));
  ASSERT_TRUE(game.WaitFor(Changed(m_story), kPatience)) << "the load screen did not open";
  ASSERT_TRUE(game.WaitForStill(kWholeScreen, 800ms, kPatience));
  ASSERT_TRUE(game.Click(kQuickPageX, kQuickPageY));
  ASSERT_TRUE(game.MoveTo(kAsideX, kAsideY));
  CSurface loading;
  ASSERT_TRUE(game.WaitForStill(kWholeScreen, 800ms, kPatience, &loading));
  game.Keep("saveload_quick_page_loading");

  ASSERT_TRUE(game.Press("Escape"));
  CSurface back;
  ASSERT_TRUE(game.WaitFor(Changed(loading), kPatience)) << "the load screen did not close";
  ASSERT_TRUE(game.WaitForStill(kWholeScreen, 800ms, kPatience, &back));
  ASSERT_TRUE(game.Press("F2"));
  ASSERT_TRUE(game.WaitFor(Changed(back), kPatience)) << "the save screen did not open";
  CSurface saving;
  ASSERT_TRUE(game.WaitForStill(kWholeScreen, 800ms, kPatience, &saving));
  game.Keep("saveload_quick_page_saving");

  // The quick save in the first slot, and empty slots.
  for (int slot : {0, 7, 12, 19}) {
    EXPECT_LT(journey::MeanLevel(saving, PanelArea(slot)) + 6,
              journey::MeanLevel(loading, PanelArea(slot)))
        << "the quick page's slot " << slot << " looks as on the load screen";
  }

  // A click on an empty quick slot, then the first page.
  const std::map<std::string, std::string> files = SaveFiles(m_userData);
  constexpr int kEmptySlot = 7;
  ASSERT_TRUE(game.Click(kColumnX[kEmptySlot % 5], kRowY[kEmptySlot / 5]));
  ASSERT_TRUE(game.Press("1"));
  constexpr int kOtherEmptySlot = 12;
  CSurface first;
  ASSERT_TRUE(game.WaitFor(
      [](const CSurface& shot) {
        return CountNear(shot, FrameEdge(kOtherEmptySlot), 200, 184, 220) > 60;
      },
      kPatience))
      << "the first page did not show";
  ASSERT_TRUE(game.WaitForStill(kWholeScreen, 800ms, kPatience, &first));
  game.Keep("saveload_first_page_saving");
  EXPECT_TRUE(SaveFiles(m_userData) == files) << "the click on the quick page saved";
  EXPECT_LT(journey::MeanLevel(saving, PanelArea(kOtherEmptySlot)) + 20,
            journey::MeanLevel(first, PanelArea(kOtherEmptySlot)))
      << "an empty quick slot looks as an empty slot that takes a save";
}

}  // namespace
