// The demo's ButtonEx scene as a game's title, in the program's real window on a real X server
// (run by tests/app/display/run_display_test.sh under Xvfb with openbox) and driven by the
// pointer: under the pointer the button's highlight fades in, and the window then shows the
// frame a replay of the run's record draws; a click beside the button leaves the program running,
// a click on it ends the program with code 0.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "raster/image_png.h"
#include "raster/surface.h"
#include "tests/program/display/x_window_harness.h"
#include "tests/support/patience.h"
#include "tests/support/script_packs.h"
#include "tests/support/temporary_folder.h"
#include "tools/pack_writer/pack_writer.h"

extern char** environ;

namespace {

using display_test::CChild;
using display_test::CXScreen;
using display_test::kPatience;

constexpr const char* kTitle = "Velmora!";
// The button's pictures (100 x 40 at (350, 280)), in two colours that tell them apart.
constexpr uint32_t kNormal = 0xFF203C78u;
constexpr uint32_t kHighlight = 0xFFE8A020u;
constexpr int kOnX = 400;
constexpr int kOnY = 300;
constexpr int kBesideX = 250;

std::string FilledPng(uint32_t colour) {
  CSurface picture;
  picture.CreateFilled(100, 40, colour);
  std::vector<unsigned char> bytes;
  EncodePng(picture, bytes);
  return std::string(bytes.begin(), bytes.end());
}

// Writes the game: General/Title.dat holding the scene as its title script and its pictures, and
// System.dat holding an empty padding file and an empty voice table.
void WriteGame(const test_support::CTemporaryFolder& folder, const std::string& game) {
  CPackWriter title(5);
  title.AddMember("Title.txt",
                  velmora_test::PackedScriptText(VELMORA_SOURCE_DIR "/demo/scenes/button_ex.txt"),
                  false);
  title.AddMember("Normal.png", FilledPng(kNormal), false);
  title.AddMember("Highlight.png", FilledPng(kHighlight), false);
  folder.Write(game + "/General/Title.dat", title.Build("Title.dat"));
  // The balloons' padding file, without which the start warns.
  CPackWriter system(5);
  system.AddMember("BalloonPadding.def", "", false);
  // The voice table, which the game's first screen reads.
  system.AddMember("Voice.def", "", false);
  folder.Write(game + "/System.dat", system.Build("System.dat"));
}

// Polls the window's picture until the pixel at (x, y) shows the colour, leaving that picture in
// shot; false when the time ran out.
bool WaitForColour(CXScreen& x, int px, int py, uint32_t colour, CSurface& shot) {
  test_support::CPatience waiting(kPatience);
  while (waiting.Lasts()) {
    if (x.Capture(x.WaitForWindow(kTitle), display_test::kPictureWidth,
                  display_test::kPictureHeight, shot) &&
        (shot.GetPixel(px, py) & 0xFFFFFFu) == (colour & 0xFFFFFFu))
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace

// The highlight under the pointer matches the replay's last frame before the click; a click
// beside the button changes nothing, one on it ends the program.
TEST(ButtonExWindow, PointerHighlightsAndAClickEnds) {
  test_support::CTemporaryFolder folder;
  const std::string game = folder.File("Game");
  const std::string record = folder.File("run.record");
  WriteGame(folder, "Game");

  CXScreen x;
  ASSERT_TRUE(x.IsOpen());
  ASSERT_TRUE(x.HasXTest());
  CChild program({"--data", game, "--user-data", folder.File("UserData"), "--record", record},
                 environ, folder.File("stderr.txt"));
  ASSERT_TRUE(program.Started());
  ASSERT_NE(x.WaitForWindow(kTitle), 0u) << "no window named " << kTitle;
  CSurface shot;
  ASSERT_TRUE(WaitForColour(x, kOnX, kOnY, kNormal, shot))
      << "the button never showed; the program said: " << folder.Read("stderr.txt");

  // Once the highlight shows in its full colour, its fade has ended.
  ASSERT_TRUE(x.MovePointer(kTitle, kOnX, kOnY));
  CSurface highlighted;
  ASSERT_TRUE(WaitForColour(x, kOnX, kOnY, kHighlight, highlighted)) << "no highlight came";

  // Beside the button the click takes nothing: the program runs on, and back on the button the
  // picture is the one before.
  ASSERT_TRUE(x.Click(kTitle, kBesideX, kOnY));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(1)), -1);
  ASSERT_TRUE(WaitForColour(x, kOnX, kOnY, kNormal, shot)) << "the highlight stayed";
  ASSERT_TRUE(x.MovePointer(kTitle, kOnX, kOnY));
  ASSERT_TRUE(WaitForColour(x, kOnX, kOnY, kHighlight, shot));
  EXPECT_EQ(display_test::FirstDifference(shot, highlighted), "");

  ASSERT_TRUE(x.Click(kTitle, kOnX, kOnY));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(10)), 0);

  // The replay draws the same picture up to the click, which shows no picture of its own.
  const std::string frames = folder.File("frames");
  CChild replay({"--replay", record, "--data", game, "--user-data", folder.File("ReplayUserData"),
                 "--capture", frames});
  ASSERT_TRUE(replay.Started());
  ASSERT_EQ(replay.WaitForExit(kPatience), 0);
  CSurface replayed;
  ASSERT_TRUE(display_test::ReadPng(display_test::LastFrame(frames), replayed));
  EXPECT_EQ(display_test::FirstDifference(highlighted, replayed), "");
}
