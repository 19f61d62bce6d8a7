// The message history opened as a person opens it in the real window, on the real clock: Page Up
// in the story, at one finished line after another. The message window reaches further right than
// the history's text and slider; beside them, where the window's rim lies under the history, the
// history shows its own picture (its back.png, opaque there), never a piece of the window.
// VELMORA_JOURNEY_SHOTS names a folder that keeps a picture of each opening.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "raster/geometry.h"
#include "raster/image_png.h"
#include "raster/surface.h"
#include "tests/program/demo_play.h"
#include "tests/program/display/demo_data_folder.h"
#include "tests/program/display/journey_harness.h"
#include "tests/support/temporary_folder.h"

namespace {

using display_test::kPatience;
using std::chrono::milliseconds;

// The right end of the message window (x 20 to 780, y 410 to 560) with its rim, right of the
// history's slider and arrows.
constexpr CIntRect kBesideTheHistory{763, 415, 778, 555};
// The message window's line, which the history covers once it stands.
constexpr CIntRect kLine{48, 444, 740, 540};
// The openings, each at the next finished line.
constexpr int kOpenings = 3;

// The history's backdrop as the demo's data holds it; false when it cannot be read.
bool ReadHistoryBackdrop(CSurface& out) {
  std::ifstream file(kDemoData + "/demo-data/General/BackLog/back.png", std::ios::binary);
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file),
                                         std::istreambuf_iterator<char>()};
  return !bytes.empty() && DecodePng(out, bytes.data(), bytes.size()) == 0 &&
         out.GetWidth() == 800 && out.GetHeight() == 600;
}

}  // namespace

// "Start", then at each of the prologue's first lines, once it is typed out: Page Up opens the
// history, which shows its own picture where the message window's rim stands in the story; Esc
// closes it, and Enter goes on to the next line.
TEST(HistoryJourney, TheHistoryCoversTheMessageWindowsRimAtEveryOpening) {
  CSurface backdrop;
  ASSERT_TRUE(ReadHistoryBackdrop(backdrop)) << "the history's back.png cannot be read";
  test_support::CTemporaryFolder folder;
  journey::CGameWindow game(folder.File("UserData"));
  ASSERT_EQ(game.WaitForTitle(), "");
  ASSERT_TRUE(game.Click(demo_play::kStartX, demo_play::kStartY));
  game.Screen().ParkPointer();
  for (int opening = 1; opening <= kOpenings; ++opening) {
    SCOPED_TRACE("opening " + std::to_string(opening));
    CSurface story;
    ASSERT_TRUE(game.WaitFor(journey::WaitIconShown, kPatience, &story))
        << "the line was never typed out";
    game.Keep("history-" + std::to_string(opening) + "-story");
    // The story's picture there is not the history's: the message window's end with its rim.
    ASSERT_GT(journey::DifferentPixels(story, backdrop, kBesideTheHistory), 1000);

    ASSERT_TRUE(game.Press("Prior"));
    ASSERT_TRUE(game.WaitFor(
        [&](const CSurface& now) { return journey::DifferentPixels(now, story, kLine) > 5000; },
        kPatience))
        << "Page Up did not open the history";
    CSurface history;
    ASSERT_TRUE(game.WaitForStill({0, 0, 800, 600}, milliseconds(800), kPatience, &history));
    game.Keep("history-" + std::to_string(opening) + "-open");
    EXPECT_EQ(journey::DifferentPixels(history, backdrop, kBesideTheHistory), 0)
        << "the history shows something of what lies under it beside its panel";

    ASSERT_TRUE(game.Press("Escape"));
    ASSERT_TRUE(game.WaitFor(
        [&](const CSurface& now) { return journey::DifferentPixels(now, story, kLine) == 0; },
        kPatience))
        << "Esc did not bring the story back";
    if (opening == kOpenings) break;
    ASSERT_TRUE(game.Press("Return"));
    ASSERT_TRUE(
        game.WaitFor([](const CSurface& now) { return !journey::WaitIconShown(now); }, kPatience))
        << "Enter did not go on";
  }
}
