// The demo's name box as a game's title, in the program's real window on a real X server (run by
// tests/app/display/run_display_test.sh under Xvfb with openbox): a press on the box, then
// "abc" typed on the keyboard through SDL's text input; the window then shows the frame a replay
// of the run's record draws, and a press beside the box ends the program with code 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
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
// The box: 300 x 40 at (250, 280) in the scene's colour; its text starts at its top-left.
constexpr uint32_t kBoxColour = 0xC8DCFFu;
constexpr int kBoxX = 400;
constexpr int kBoxY = 300;

// Writes the game: General/Title.dat holding the scene as its title script, and System.dat
// holding an empty padding file and an empty voice table.
void WriteGame(const test_support::CTemporaryFolder& folder, const std::string& game) {
  CPackWriter title(5);
  title.AddMember("Title.txt",
                  velmora_test::PackedScriptText(VELMORA_SOURCE_DIR "/demo/scenes/name_edit.txt"),
                  false);
  folder.Write(game + "/General/Title.dat", title.Build("Title.dat"));
  // The balloons' padding file, without which the start warns.
  CPackWriter system(5);
  system.AddMember("BalloonPadding.def", "", false);
  // The voice table, which the game's first screen reads.
  system.AddMember("Voice.def", "", false);
  folder.Write(game + "/System.dat", system.Build("System.dat"));
}

// Dark pixels in the box's left part: typed characters.
int InkInBox(const CSurface& shot) {
  int ink = 0;
  for (int y = 280; y < 320; ++y) {
    for (int x = 250; x < 350; ++x) {
      if ((shot.GetPixel(x, y) & 0xFFu) < 0x80u) ++ink;
    }
  }
  return ink;
}

// Polls the window's picture until `done` holds for it and it stays the same for two captures
// in a row, leaving that picture in shot; false when the time ran out.
template <class Done>
bool WaitForSteadyPicture(CXScreen& x, Done&& done, CSurface& shot) {
  test_support::CPatience waiting(kPatience);
  CSurface previous;
  bool havePrevious = false;
  while (waiting.Lasts()) {
    if (x.Capture(x.WaitForWindow(kTitle), display_test::kPictureWidth,
                  display_test::kPictureHeight, shot) &&
        done(shot)) {
      if (havePrevious && display_test::FirstDifference(shot, previous).empty()) return true;
      previous.Create(shot.GetWidth(), shot.GetHeight());
      std::copy(shot.GetPixels(), shot.GetPixels() + shot.GetWidth() * shot.GetHeight(),
                previous.GetPixels());
      havePrevious = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}

}  // namespace

TEST(EditWindow, TypedTextMatchesTheReplayAndAPressBesideEnds) {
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
  ASSERT_TRUE(WaitForSteadyPicture(
      x, [](const CSurface& s) { return (s.GetPixel(kBoxX, kBoxY) & 0xFFFFFFu) == kBoxColour; },
      shot))
      << "the box never showed; the program said: " << folder.Read("stderr.txt");
  EXPECT_EQ(InkInBox(shot), 0);

  ASSERT_TRUE(x.Click(kTitle, kBoxX, kBoxY));
  ASSERT_TRUE(x.TypeLetters(kTitle, "abc"));
  CSurface typed;
  ASSERT_TRUE(WaitForSteadyPicture(
      x, [](const CSurface& s) { return InkInBox(s) > 20; }, typed))
      << "no typed text showed; the program said: " << folder.Read("stderr.txt");

  ASSERT_TRUE(x.Click(kTitle, 100, 100));
  EXPECT_EQ(program.WaitForExit(std::chrono::seconds(20)), 0) << folder.Read("stderr.txt");
  EXPECT_NE(folder.Read(record).find("input "), std::string::npos);

  // The replay draws the same picture up to the press that ends the program.
  const std::string frames = folder.File("frames");
  CChild replay({"--replay", record, "--data", game, "--user-data", folder.File("ReplayUserData"),
                 "--capture", frames});
  ASSERT_TRUE(replay.Started());
  ASSERT_EQ(replay.WaitForExit(kPatience), 0);
  CSurface replayed;
  ASSERT_TRUE(display_test::ReadPng(display_test::LastFrame(frames), replayed));
  EXPECT_EQ(display_test::FirstDifference(typed, replayed), "");
  // For a look at what was typed: VELMORA_EDIT_SHOT names a file for the window's picture.
  if (const char* path = std::getenv("VELMORA_EDIT_SHOT")) {
    std::vector<unsigned char> bytes;
    ASSERT_EQ(EncodePng(typed, bytes), kPngSaveOk);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
}
