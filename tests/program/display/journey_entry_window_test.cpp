// The pointer brought into the window from outside, as a person sweeps a mouse in from the
// screen's corner, played in the real window on the real clock on the folder a finished play
// leaves. Each way in starts with the pointer parked at the screen's corner and brings it in
// either in one motion (the program sees no point of the window before the one it stops at) or
// in a few motions, and then a button is clicked where it stopped, after a rest, without a motion
// before the press. The screens were opened by the keyboard, whose press of a button takes the
// pointer for as long as the key is held, while the pointer lies outside the window. The first
// press acts:
// - in the story, the right button hides the message window;
// - on the title, the right button closes the name window, also when the motion before the
//   last one landed on the window manager's frame below the picture;
// - in the story, the right button closes the message history;
// - on the title, a left click presses the button under the pointer.
// VELMORA_JOURNEY_SHOTS names a folder that keeps a picture of each step.

#include <gtest/gtest.h>

#include <chrono>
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

// The message window's line, and the title's "なまえ".
constexpr CIntRect kLine{48, 444, 740, 540};
constexpr CIntRect kNameButton = TitlePlate(kNameX, kNameY);
// A point of the story's sky, and a point near the picture's bottom below the name window, which
// the pointer reaches over the window manager's frame below the picture.
constexpr CIntPoint kSky{300, 300};
constexpr CIntPoint kNameWindowLow{300, 560};

// A way into the window: its name (for the pictures kept), and the picture's points the pointer
// goes through from the screen's corner, one motion to each; the last is where it stops.
struct WayIn {
  const char* name;
  std::vector<CIntPoint> points;
};

// How long the hand rests after the pointer stopped, before it clicks.
constexpr auto kRest = 300ms;
// What the first press may take to show: the fades are 200 ms long. A second press is never
// needed.
constexpr auto kAnswer = 2000ms;

bool Changed(const CSurface& now, const CSurface& before, const CIntRect& area) {
  return journey::DifferentPixels(now, before, area) > 200;
}

class EntryJourney : public journey::CFinishedPlayJourney {
 protected:
  // The way in one motion to the point, and the way in a few along the line to it.
  std::vector<WayIn> OneAndFew(const CIntPoint& to) {
    return {{"one-motion", {to}}, {"four-motions", FromTheCorner(to, 4)}};
  }

  // The points of `motions` motions along the line from the screen's corner to the point.
  std::vector<CIntPoint> FromTheCorner(const CIntPoint& to, int motions) {
    game->ParkPointer();
    CIntPoint corner;
    EXPECT_TRUE(game->Screen().PointerInPicture(journey::kTitle, corner.x, corner.y));
    std::vector<CIntPoint> points;
    for (int motion = 1; motion <= motions; ++motion)
      points.push_back({corner.x + (to.x - corner.x) * motion / motions,
                        corner.y + (to.y - corner.y) * motion / motions});
    return points;
  }

  // The pointer parked at the screen's corner, brought in by the way, and the button clicked where
  // it stopped after a rest.
  void ComeInAndClick(const WayIn& way, unsigned button) {
    game->ParkPointer();
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(game->SweepThrough(way.points));
    std::this_thread::sleep_for(kRest);
    game->ClickInPlace(button);
  }

  // The story started by the keyboard from the title ("はじめから" lit by Down, pressed by Enter)
  // with the pointer parked outside the window; its first line, typed out, goes to `line`.
  void StartTheStoryByKeys(CSurface& line) {
    game->ParkPointer();
    ASSERT_TRUE(game->Press("Down"));
    ASSERT_TRUE(game->Press("Return"));
    ASSERT_TRUE(game->WaitFor(journey::WaitIconShown, kPatience, &line))
        << "the story's first line was never typed out";
  }

  // The name window opened by the keyboard with the pointer parked outside the window: Down until
  // "なまえ" is lit, and Enter.
  void OpenTheNameWindowByKeys() {
    game->ParkPointer();
    CSurface shot;
    ASSERT_TRUE(game->Shot(shot));
    for (int press = 0; press < 5 && !Changed(shot, title, kNameButton); ++press) {
      ASSERT_TRUE(game->Press("Down"));
      ASSERT_TRUE(game->WaitForStill(kTitleButtons, 500ms, kPatience, &shot));
    }
    ASSERT_TRUE(Changed(shot, title, kNameButton)) << "the arrows did not light なまえ";
    ASSERT_TRUE(game->Press("Return"));
    ASSERT_TRUE(game->WaitFor(NameWindowOpen(), kPatience)) << "Enter did not open the name window";
    ASSERT_TRUE(game->WaitForStill(kNameWindowBesideGem, 500ms, kPatience));
  }

  std::function<bool(const CSurface&)> NameWindowOpen() {
    return [this](const CSurface& now) { return Changed(now, title, kNameWindowBesideGem); };
  }
  std::function<bool(const CSurface&)> NameWindowClosed() {
    return [this](const CSurface& now) { return !Changed(now, title, kNameWindowBesideGem); };
  }
};

// The story started by the keys; at its first line the pointer comes in and the right button
// hides the message window; Enter brings it back for the next way in.
TEST_F(EntryJourney, TheFirstRightButtonHidesTheMessageWindow) {
  CSurface line;
  StartTheStoryByKeys(line);
  for (const WayIn& way : OneAndFew(kSky)) {
    SCOPED_TRACE(way.name);
    ComeInAndClick(way, 3);
    ASSERT_TRUE(
        game->WaitFor([&](const CSurface& now) { return Changed(now, line, kLine); }, kAnswer))
        << "the first press of the right button did not hide the message window";
    ASSERT_TRUE(game->WaitForStill({0, 0, 800, 600}, 500ms, kPatience));
    game->Keep(std::string("entry-story-") + way.name + "-hidden");
    ASSERT_TRUE(game->Press("Return"));
    ASSERT_TRUE(
        game->WaitFor([&](const CSurface& now) { return !Changed(now, line, kLine); }, kPatience))
        << "Enter did not bring the message window back";
  }
}

// The name window opened by the keys; the pointer comes in, in one motion to the window's middle
// or over the frame below the picture to its bottom row, and the right button closes the window.
TEST_F(EntryJourney, TheFirstRightButtonClosesTheNameWindow) {
  const int frameBelow = game->Screen().FrameBelow(game->Screen().WaitForWindow(journey::kTitle));
  ASSERT_GE(frameBelow, 1) << "the window manager draws no frame below the window";
  // Two motions outside the window, the third onto the frame's first row below the picture, the
  // last into the picture.
  const CIntPoint onTheFrame{kNameWindowLow.x, display_test::kPictureHeight};
  std::vector<CIntPoint> overTheFrame = FromTheCorner(onTheFrame, 3);
  overTheFrame.push_back(kNameWindowLow);
  const std::vector<WayIn> ways{{"one-motion", {kSky}}, {"over-the-frame", overTheFrame}};
  for (const WayIn& way : ways) {
    SCOPED_TRACE(way.name);
    OpenTheNameWindowByKeys();
    game->Keep(std::string("entry-name-") + way.name + "-1-open");
    ComeInAndClick(way, 3);
    EXPECT_TRUE(game->WaitFor(NameWindowClosed(), kAnswer))
        << "the first press of the right button did not close the name window";
    ASSERT_TRUE(game->WaitFor(NameWindowClosed(), kPatience)) << "the window never closed";
    ASSERT_TRUE(game->WaitForStill(kTitleButtons, 600ms, kPatience));
    game->Keep(std::string("entry-name-") + way.name + "-2-closed");
  }
}

// The story started by the keys; Page Up opens the history, the pointer comes in and the right
// button closes it.
TEST_F(EntryJourney, TheFirstRightButtonClosesTheHistory) {
  CSurface line;
  StartTheStoryByKeys(line);
  for (const WayIn& way : OneAndFew(kSky)) {
    SCOPED_TRACE(way.name);
    game->ParkPointer();
    ASSERT_TRUE(game->Press("Prior"));
    ASSERT_TRUE(game->WaitFor(
        [&](const CSurface& now) { return journey::DifferentPixels(now, line, kLine) > 5000; },
        kPatience))
        << "Page Up did not open the history";
    ASSERT_TRUE(game->WaitForStill({0, 0, 800, 600}, 800ms, kPatience));
    game->Keep(std::string("entry-history-") + way.name + "-1-open");
    ComeInAndClick(way, 3);
    const auto closed = [&](const CSurface& now) {
      return journey::DifferentPixels(now, line, kLine) == 0;
    };
    EXPECT_TRUE(game->WaitFor(closed, kAnswer))
        << "the first press of the right button did not close the history";
    ASSERT_TRUE(game->WaitFor(closed, kPatience)) << "the history never closed";
    game->Keep(std::string("entry-history-") + way.name + "-2-closed");
  }
}

// The name window opened by the keys and closed by Esc; the pointer comes in onto "なまえ" in one
// motion and a left click opens the window; Esc closes it, and the pointer comes in onto
// "はじめから" in a few motions and a left click starts the story.
TEST_F(EntryJourney, TheFirstLeftClickPressesATitleButton) {
  OpenTheNameWindowByKeys();
  ASSERT_TRUE(game->Press("Escape"));
  ASSERT_TRUE(game->WaitFor(NameWindowClosed(), kPatience)) << "Esc did not close the name window";
  ASSERT_TRUE(game->WaitForStill(kTitleButtons, 600ms, kPatience));

  ComeInAndClick({"one-motion", {{kNameX, kNameY}}}, 1);
  EXPECT_TRUE(game->WaitFor(NameWindowOpen(), kAnswer))
      << "the first left click on なまえ did not open the name window";
  ASSERT_TRUE(game->WaitFor(NameWindowOpen(), kPatience)) << "the name window never opened";
  ASSERT_TRUE(game->WaitForStill(kNameWindowBesideGem, 500ms, kPatience));
  game->Keep("entry-title-1-one-motion-name");
  ASSERT_TRUE(game->Press("Escape"));
  ASSERT_TRUE(game->WaitFor(NameWindowClosed(), kPatience)) << "Esc did not close the name window";
  ASSERT_TRUE(game->WaitForStill(kTitleButtons, 600ms, kPatience));

  // The title goes out at once, and the story's first line comes.
  ComeInAndClick({"four-motions", FromTheCorner({kStartX, kStartY}, 4)}, 1);
  EXPECT_TRUE(game->WaitFor(
      [](const CSurface& shot) { return journey::MeanLevel(shot, kBarCorner) < 60; }, kAnswer))
      << "the first left click on はじめから did not start the story";
  ASSERT_TRUE(game->WaitFor(journey::WaitIconShown, kPatience)) << "the story never came";
  game->Keep("entry-title-2-four-motions-story");
}

}  // namespace
