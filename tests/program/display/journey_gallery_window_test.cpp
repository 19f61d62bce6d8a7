// The gallery's scene replays as a player meets them in the real window: on the folder a finished
// play leaves, ギャラリー, 回想, a thumbnail and はい, each a click held as a person holds it after
// the pointer's real motion; the ending's scene must come on screen, and going on through its
// lines brings the gallery back, where the other ending's thumbnail replays its scene as well.
// The first answer comes from a pointer moved as a mouse moves it; for the second the pointer
// jumps onto はい as tools move it (xdotool, remote desktops: a warp, which brings the window its
// motion but no raw input), so the answer must follow the window's own events. One game start
// serves both endings.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "raster/geometry.h"
#include "raster/surface.h"
#include "tests/program/demo_play.h"
#include "tests/program/display/journey_harness.h"
#include "tests/support/temporary_folder.h"

// Last: Xlib's macros (None, Status, Bool) clash with names above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

using display_test::kPatience;

using namespace std::chrono_literals;

// The title's ギャラリー, the gallery's 回想, the question's はい, in the picture's coordinates.
using demo_play::kGalleryX;
using demo_play::kGalleryY;
using demo_play::kSceneModeX;
using demo_play::kSceneModeY;
constexpr int kYesX = 321, kYesY = 342;
// A line of the scene's message window, where a click goes on.
constexpr int kLineX = 400, kLineY = 500;

// The gallery's heading and page buttons, the same whenever the gallery stands.
constexpr CIntRect kHeading{0, 0, 460, 70};
// The question's box.
constexpr CIntRect kQuestionBox = demo_play::kGalleryQuestion;

// はい's button.
constexpr CIntRect kYesButton{272, 327, 372, 358};

// The mean of each of the area's colour bytes.
struct CColour {
  double red = 0, green = 0, blue = 0;
};
CColour MeanColour(const CSurface& picture, const CIntRect& area) {
  CColour sum;
  const double count = static_cast<double>(area.Width()) * area.Height();
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      const std::uint32_t pixel = picture.GetPixel(x, y);
      sum.red += (pixel >> 16) & 0xFF;
      sum.green += (pixel >> 8) & 0xFF;
      sum.blue += pixel & 0xFF;
    }
  }
  return {sum.red / count, sum.green / count, sum.blue / count};
}

// Each ending: its thumbnail on the scene page, and a patch of its scene's picture that nothing
// of the gallery, its question or the black between them looks like: the setting sun's left
// edge beside the two figures, and the red umbrella in the rain.
struct CEnding {
  const char* name;
  int x;
  int y;
  CIntRect patch;
  bool (*shown)(const CColour&);
  // The pointer jumps onto はい (a warp) instead of moving there.
  bool warp;
};
constexpr CEnding kEndings[] = {
    {"ending_a",
     120,
     121,
     {330, 360, 350, 400},
     [](const CColour& c) { return c.red > 220 && c.green > 190 && c.blue > 130; },
     false},
    {"ending_b",
     260,
     121,
     {320, 300, 480, 370},
     [](const CColour& c) { return c.red > 150 && c.red > c.green + 80 && c.red > c.blue + 50; },
     true},
};

// Warps the pointer onto the point of the game's picture, as XWarpPointer moves it (the window
// gets its motion, the server no raw input event), then clicks there without moving it, held as
// a person holds a click; with `lit` called between the two, once the pointer is there.
bool WarpAndClick(journey::CGameWindow& game, int x, int y, const std::function<void()>& lit) {
  const auto window = game.Screen().WaitForWindow(journey::kTitle);
  int width = 0, height = 0;
  if (window == 0 || !game.Screen().GetSize(window, width, height)) return false;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  // The picture is the window's lowest rows, below the menu strip.
  XWarpPointer(display, 0, window, 0, 0, 0, 0, x, y + height - display_test::kPictureHeight);
  XSync(display, False);
  lit();
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XSync(display, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(display_test::kClickHoldMs));
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XSync(display, False);
  XCloseDisplay(display);
  return true;
}

// Most of the area differs between the two pictures.
bool MostlyDiffers(const CSurface& a, const CSurface& b, const CIntRect& area) {
  return journey::DifferentPixels(a, b, area) * 10 > area.Width() * area.Height() * 9;
}

}  // namespace

// はい replays the scene, whether the pointer moved onto it or jumped there: the click counts
// where the pointer stands as its button goes down. Taken where the pointer stood at the click
// before, it would read as No: the question closes, the gallery is back at once, no scene.
TEST(GalleryJourney, EachEndingsSceneReplaysFromTheGallery) {
  test_support::CTemporaryFolder folder("journey-gallery");
  const std::string userData = folder.File("UserData");
  ASSERT_EQ(journey::PrepareFinishedPlay(userData), "");
  journey::CGameWindow game(userData);
  ASSERT_EQ(game.WaitForTitle(), "");

  ASSERT_TRUE(game.Click(kGalleryX, kGalleryY));
  ASSERT_TRUE(game.WaitForStill(kHeading, 400ms, kPatience));
  ASSERT_TRUE(game.Click(kSceneModeX, kSceneModeY));
  CSurface gallery;
  ASSERT_TRUE(game.WaitForStill({0, 0, 800, 600}, 400ms, kPatience, &gallery));
  ASSERT_TRUE(game.Keep("gallery_scenes"));

  for (const CEnding& ending : kEndings) {
    SCOPED_TRACE(ending.name);
    ASSERT_TRUE(game.Click(ending.x, ending.y));
    const auto questionShown = [&](const CSurface& shot) {
      return MostlyDiffers(shot, gallery, kQuestionBox);
    };
    ASSERT_TRUE(game.WaitFor(questionShown, kPatience)) << "the question did not come";
    ASSERT_TRUE(game.WaitForStill(kQuestionBox, 300ms, kPatience));
    ASSERT_TRUE(game.Keep(std::string(ending.name) + "_question"));

    CSurface question;
    ASSERT_TRUE(game.Shot(question));
    if (ending.warp) {
      // はい lights under the pointer before its button goes down.
      const auto yesLit = [&](const CSurface& shot) {
        return journey::DifferentPixels(shot, question, kYesButton) * 2 >
               kYesButton.Width() * kYesButton.Height();
      };
      ASSERT_TRUE(WarpAndClick(game, kYesX, kYesY, [&] {
        EXPECT_TRUE(game.WaitFor(yesLit, kPatience)) << "はい is not lit under the pointer";
        EXPECT_TRUE(game.Keep(std::string(ending.name) + "_yes_lit"));
      }));
    } else {
      ASSERT_TRUE(game.Click(kYesX, kYesY));
    }
    // The scene: its picture on screen (it fades in from black), for as long as a person takes to
    // see it, not a frame or two on the way back to the gallery.
    const auto sceneShown = [&](const CSurface& shot) {
      return ending.shown(MeanColour(shot, ending.patch));
    };
    CSurface last;
    EXPECT_TRUE(game.WaitFor(sceneShown, kPatience, &last))
        << "no scene; the patch's mean colour " << MeanColour(last, ending.patch).red << " "
        << MeanColour(last, ending.patch).green << " " << MeanColour(last, ending.patch).blue;
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(game.WaitFor(sceneShown, 0ms)) << "the scene did not stay";
    ASSERT_TRUE(game.Keep(std::string(ending.name) + "_scene"));

    // Going on through the scene's lines ends the replay: the gallery comes back.
    const auto galleryBack = [&](const CSurface& shot) {
      return journey::DifferentPixels(shot, gallery, kHeading) == 0;
    };
    bool back = false;
    for (int click = 0; click < 30 && !back; ++click) {
      ASSERT_TRUE(game.Click(kLineX, kLineY));
      back = game.WaitFor(galleryBack, 700ms);
    }
    ASSERT_TRUE(back) << "the replay did not come back to the gallery";
    ASSERT_TRUE(game.WaitForStill({0, 0, 800, 600}, 400ms, kPatience));
  }
}
