// What the keys do once a box, a menu or a dialog that the keys opened has closed, played as a
// person plays in the real window, on the real clock, on the folder a finished play leaves: the
// first key after it acts, whatever closed it (Esc or Enter). Each case opens its box, menu or
// dialog by the keys, closes it by one key, and presses the next key, which must show what it
// shows at any other time:
// - on the title, with "おわる" lit by the keys: the exit question (終了確認), the settings dialog,
//   the version box (バージョン情報) and the menu strip's menus; the next key is Enter, which asks
//   the exit question again;
// - in the story: the Save Error box of a quick save that cannot be written (F4) and the box
//   that tells of a quick save that cannot be read (Data Error, as the quick menu opens by End);
//   the next key is Esc, which opens the system menu or closes the quick menu.
// The exit question stays the system's box: the right button, the wheel and a click beside it
// leave it open; Esc answers No, Enter its default はい, which ends the program.
// VELMORA_JOURNEY_SHOTS names a folder that keeps a picture of each step.

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "raster/geometry.h"
#include "raster/surface.h"
#include "tests/program/demo_play.h"
#include "tests/program/display/journey_harness.h"
#include "tests/support/temporary_folder.h"

namespace {

using display_test::kPatience;

using namespace std::chrono_literals;
using namespace demo_play;

namespace fs = std::filesystem;

// The middle of the picture right of the title's gem, which a box or a dialog covers.
constexpr CIntRect kMiddle{370, 245, 555, 335};
// The right part of the box that tells of a damaged save, clear of the quick menu after it.
constexpr CIntRect kBoxRight{560, 200, 640, 400};
// Below the menu strip at the left, where its menus open.
constexpr CIntRect kMenuPlace{0, 0, 300, 100};
// The story's picture above the message window.
constexpr CIntRect kStoryPicture{0, 0, 800, 480};
// The system menu's plates, from "セーブ" to "とじる".
constexpr CIntRect kSystemMenu{300, 140, 500, 508};
// A spot of the title beside a box, clear of its buttons and the gem.
constexpr int kBesideX = 700;
constexpr int kBesideY = 80;

// Many pixels of the area differ: something stands over it that did not before.
bool Covered(const CSurface& now, const CSurface& before, const CIntRect& area) {
  return journey::DifferentPixels(now, before, area) > 1500;
}
// The area is as it was, but for a light's fade.
bool AsBefore(const CSurface& now, const CSurface& before, const CIntRect& area) {
  return journey::DifferentPixels(now, before, area) < 300;
}

// Where a case starts: the title with "おわる" lit by the keys, or the story's first line with the
// quick save Quick01.dat made a folder (a quick save cannot write it) or bytes of no save (the
// quick menu cannot read it).
enum class EPlace { kTitle, kStoryUnwritableQuickSave, kStoryDamagedQuickSave };

// What the first key after it shows.
enum class ENext {
  kExitQuestion,  // Enter on "おわる" asks the exit question
  kSystemMenu,    // Esc in the story opens the system menu
  kStoryAgain,    // Esc closes the quick menu: the story as it stood
  kNone,          // the key that closed it ended the program, with 0
};

struct CCase {
  const char* name;
  EPlace place;
  std::vector<std::vector<std::string>> open;  // key chords, one after another
  CIntRect shows;                              // where what they open stands
  const char* close;
  ENext next;
};

const std::vector<std::string> kAltC{"Alt_L", "c"};
const std::vector<std::string> kAltH{"Alt_L", "h"};
const std::vector<std::string> kAltS{"Alt_L", "s"};
constexpr EPlace kTitle = EPlace::kTitle;
constexpr EPlace kUnwritable = EPlace::kStoryUnwritableQuickSave;
constexpr EPlace kDamaged = EPlace::kStoryDamagedQuickSave;

const CCase kCases[] = {
    {"exit question, Esc", kTitle, {{"Return"}}, kMiddle, "Escape", ENext::kExitQuestion},
    {"exit question, Enter", kTitle, {{"Return"}}, kMiddle, "Return", ENext::kNone},
    {"settings dialog, Esc", kTitle, {kAltC, {"c"}}, kMiddle, "Escape", ENext::kExitQuestion},
    // Shift+Tab from no focus lights the dialog's last button, 適用, which Enter presses.
    {"settings dialog, Enter",
     kTitle,
     {kAltC, {"c"}, {"Shift_L", "Tab"}},
     kMiddle,
     "Return",
     ENext::kExitQuestion},
    {"version box, Esc", kTitle, {kAltH, {"v"}}, kMiddle, "Escape", ENext::kExitQuestion},
    {"version box, Enter", kTitle, {kAltH, {"v"}}, kMiddle, "Return", ENext::kExitQuestion},
    {"menu, Esc", kTitle, {kAltS}, kMenuPlace, "Escape", ENext::kExitQuestion},
    // Enter chooses the menu's 終了(X): the exit question, which Esc answers No before the next
    // key.
    {"menu, Enter", kTitle, {kAltS}, kMenuPlace, "Return", ENext::kExitQuestion},
    {"Save Error, Esc", kUnwritable, {{"F4"}}, kMiddle, "Escape", ENext::kSystemMenu},
    {"Save Error, Enter", kUnwritable, {{"F4"}}, kMiddle, "Return", ENext::kSystemMenu},
    // The box that tells of a save that cannot be read has one button, OK; the quick menu
    // follows it with the save left out.
    {"damaged save, Esc", kDamaged, {{"End"}}, kBoxRight, "Escape", ENext::kStoryAgain},
    {"damaged save, Enter", kDamaged, {{"End"}}, kBoxRight, "Return", ENext::kStoryAgain},
};

// A file name's letters, digits and dashes alone.
std::string ShotName(const std::string& name) {
  std::string out;
  for (const char c : name) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
  return out;
}

class BoxesJourney : public ::testing::Test {
 protected:
  // A new game on a finished play, the quick save as the place asks, waiting at the title.
  void Start(EPlace place) {
    game.reset();
    userData = folder.File("UserData");
    fs::remove_all(userData);
    ASSERT_EQ(journey::PrepareFinishedPlay(userData), "");
    const fs::path quick = fs::path(userData) / "Quick01.dat";
    if (place == kUnwritable) {
      fs::remove(quick);
      fs::create_directory(quick);
    } else if (place == kDamaged) {
      std::ofstream(quick, std::ios::binary | std::ios::trunc) << "no save at all";
    }
    game = std::make_unique<journey::CGameWindow>(userData);
    ASSERT_EQ(game->WaitForTitle(), "");
  }

  // Lights "おわる" by the keys, one press at a time.
  void LightQuit() {
    for (int press = 0; press < 5; ++press) {
      ASSERT_TRUE(game->Press("Down"));
      std::this_thread::sleep_for(200ms);
    }
    ASSERT_TRUE(game->WaitForStill({400, 0, 800, 600}, 600ms, kPatience));
  }

  // Starts the story by the keys and waits for its first line.
  void StartStory() {
    ASSERT_TRUE(game->Press("Down"));
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(game->Press("Return"));
    ASSERT_TRUE(game->WaitFor(journey::WaitIconShown, kPatience)) << "the story did not start";
    ASSERT_TRUE(game->WaitForStill(kStoryPicture, 800ms, kPatience));
  }

  // Presses the chords one after another and waits until what they open covers `area`.
  void Open(const std::vector<std::vector<std::string>>& chords, const CIntRect& area,
            CSurface& before) {
    ASSERT_TRUE(game->Shot(before));
    for (const std::vector<std::string>& chord : chords) {
      ASSERT_TRUE(game->Press(chord));
      std::this_thread::sleep_for(300ms);
    }
    ASSERT_TRUE(
        game->WaitFor([&](const CSurface& now) { return Covered(now, before, area); }, kPatience))
        << "nothing opened";
    ASSERT_TRUE(game->WaitForStill(area, 500ms, kPatience));
  }

  test_support::CTemporaryFolder folder{"velmora-journey"};
  std::string userData;
  std::unique_ptr<journey::CGameWindow> game;
};

TEST_F(BoxesJourney, TheFirstKeyAfterABoxMenuOrDialogActs) {
  for (const CCase& box : kCases) {
    SCOPED_TRACE(box.name);
    const std::string shot = ShotName(box.name);
    Start(box.place);
    if (box.place == kTitle) {
      LightQuit();
    } else {
      StartStory();
    }
    if (HasFatalFailure()) return;
    CSurface before;
    Open(box.open, box.shows, before);
    if (HasFatalFailure()) return;
    game->Keep(shot + "-1-open");

    ASSERT_TRUE(game->Press(box.close));
    if (box.next == ENext::kNone) {
      EXPECT_EQ(game->WaitForExit(std::chrono::seconds(60)), 0) << "the program did not end";
      continue;
    }
    // Closed: the menu or dialog is gone (a menu's Enter asks the exit question, answered No).
    if (std::string(box.name) == "menu, Enter") {
      ASSERT_TRUE(game->WaitFor([&](const CSurface& now) { return Covered(now, before, kMiddle); },
                                kPatience))
          << "Enter on the menu did not ask the exit question";
      ASSERT_TRUE(game->WaitForStill(kMiddle, 500ms, kPatience));
      ASSERT_TRUE(game->Press("Escape"));
    }
    CSurface closed;
    ASSERT_TRUE(game->WaitFor([&](const CSurface& now) { return AsBefore(now, before, box.shows); },
                              kPatience))
        << box.close << " did not close it";
    ASSERT_TRUE(game->WaitForStill({400, 0, 800, 600}, 600ms, kPatience, &closed));
    game->Keep(shot + "-2-closed");

    // The first key after it acts.
    const bool title = box.next == ENext::kExitQuestion;
    ASSERT_TRUE(game->Press(title ? "Return" : "Escape"));
    const bool acted = game->WaitFor(
        [&](const CSurface& now) {
          switch (box.next) {
            case ENext::kExitQuestion: return Covered(now, closed, kMiddle);
            case ENext::kSystemMenu: return Covered(now, closed, kSystemMenu);
            default: return AsBefore(now, before, kStoryPicture);
          }
        },
        kPatience);
    game->Keep(shot + "-3-next-key");
    EXPECT_TRUE(acted) << "the first key after it did nothing";
  }
}

class ExitQuestionJourney : public BoxesJourney {};

// The exit question over the title is the system's box: neither the right button, nor the wheel
// turned toward the player, nor a left click beside it answers it; Esc answers No.
TEST_F(ExitQuestionJourney, TakesOnlyItsKeysAndButtons) {
  Start(kTitle);
  LightQuit();
  CSurface before;
  Open({{"Return"}}, kMiddle, before);
  if (HasFatalFailure()) return;
  CSurface asked;
  ASSERT_TRUE(game->Shot(asked));
  ASSERT_TRUE(game->Click(kBesideX, kBesideY, 3));
  ASSERT_TRUE(game->Click(kBesideX, kBesideY, 5));
  ASSERT_TRUE(game->Click(kBesideX, kBesideY, 1));
  std::this_thread::sleep_for(800ms);
  CSurface after;
  ASSERT_TRUE(game->Shot(after));
  game->Keep("exit-pointer-beside");
  EXPECT_TRUE(Covered(after, before, kMiddle)) << "the pointer answered the exit question";
  EXPECT_TRUE(AsBefore(after, asked, kMiddle)) << "the exit question changed";
  ASSERT_TRUE(game->Press("Escape"));
  EXPECT_TRUE(
      game->WaitFor([&](const CSurface& now) { return AsBefore(now, before, kMiddle); }, kPatience))
      << "Esc did not answer No";
  EXPECT_EQ(game->WaitForExit(std::chrono::seconds(2)), -1) << "No ended the program";
}

}  // namespace
