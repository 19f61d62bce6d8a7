// The program velmora in its real window while a box waits for an answer, ended by a stop signal
// as a desktop's log-out (SIGTERM), a closed terminal (SIGHUP) or Ctrl+C (SIGINT) ends it: no one
// answers the box, yet the run ends, the end's writes run, and what no box may ask any more goes
// to standard error and to the exit code. VELMORA_JOURNEY_SHOTS names a folder that keeps a
// picture of each box before the signal.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "raster/image_png.h"
#include "raster/surface.h"
#include "tests/program/display/demo_data_folder.h"
#include "tests/program/display/x_window_harness.h"
#include "tests/support/patience.h"
#include "tests/support/rename_counter.h"
#include "tests/support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kTitle = "Velmora!";
// What the box before the window says, and the caption of a failed write's box.
constexpr const char* kNoUserDataText = "UserDataフォルダを作成できません";
constexpr const char* kSaveErrorCaption = "[Velmora! - Save Error]";
constexpr const char* kUnsavedLine = "velmora: the player's data was not saved: cannot write ";
// The player's files the end of a session writes.
const char* const kEndFiles[] = {"Share.dat", "Config.ini", "Passage.dat", "Key.dat",
                                 "VLConfig.ini"};

// A box drawn over the game's picture: its body is white, which the start-up check's picture holds
// only in the thin strokes of its text.
bool ShowsABox(const CSurface& picture) {
  int body = 0;
  for (int y = 0; y < picture.GetHeight(); ++y) {
    const uint32_t* row = picture.GetRow(y);
    for (int x = 0; x < picture.GetWidth(); ++x) body += (row[x] & 0xFFFFFF) == 0xFFFFFF;
  }
  return body > 50000;
}

// Keeps the picture as a PNG named `name` in the folder VELMORA_JOURNEY_SHOTS names, when set.
void Keep(const CSurface& picture, const std::string& name) {
  const char* folder = std::getenv("VELMORA_JOURNEY_SHOTS");
  if (folder == nullptr || *folder == '\0') return;
  std::vector<unsigned char> bytes;
  if (EncodePng(picture, bytes) != kPngSaveOk) return;
  fs::create_directories(folder);
  std::ofstream file(std::string(folder) + "/" + name + ".png", std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// How often `part` stands in `text`.
int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The game on a UserData folder, its standard error kept in the test's folder.
struct CSignalledRun {
  explicit CSignalledRun(const fs::path& userData)
      : errors((folder.Path() / "errors.txt").string()),
        program({"--data", kDemoData, "--user-data", userData.string()}, environ, errors) {}
  std::string Said() const { return folder.Read("errors.txt"); }

  test_support::CTemporaryFolder folder;
  std::string errors;
  display_test::CChild program;
};

// Waits until the game's window shows a box over its picture, which is kept as `shot`.
bool WaitForBoxInWindow(display_test::CXScreen& x, const std::string& shot) {
  test_support::CPatience waiting(display_test::kPatience);
  CSurface picture;
  do {
    const display_test::CXScreen::WindowId window = x.FindWindow(kTitle);
    if (window != 0 &&
        x.Capture(window, display_test::kPictureWidth, display_test::kPictureHeight, picture) &&
        ShowsABox(picture)) {
      Keep(picture, shot);
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (waiting.Lasts());
  return false;
}

}  // namespace

// The box shown before the game's window, when the UserData folder cannot be made, waits for an
// answer in a window of its own. SIGTERM closes it: the run ends with 5, as the end's writes into
// the missing folder fail. Each failure is said on standard error, where the box's text stands
// too, although the box silenced the boxes of failed writes.
TEST(SignalEnd, SigtermClosesTheBoxBeforeTheWindow) {
  test_support::CTemporaryFolder place;
  // A plain file where the UserData folder's parent would be: the folder cannot be made.
  std::ofstream(place.Path() / "blocked") << "not a folder";
  const fs::path userData = place.Path() / "blocked" / "UserData";
  display_test::CXScreen x;
  ASSERT_TRUE(x.IsOpen());
  CSignalledRun run(userData);
  ASSERT_TRUE(run.program.Started());
  // The box stands alone on the screen, and says its text on standard error as it shows.
  test_support::CPatience waiting(display_test::kPatience);
  while (run.Said().find(kNoUserDataText) == std::string::npos && waiting.Lasts())
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_NE(run.Said().find(kNoUserDataText), std::string::npos) << run.Said();
  const display_test::CXScreen::WindowId box = x.WaitForShownWindow(kTitle);
  ASSERT_NE(box, 0u) << "the box did not show";
  int width = 0;
  int height = 0;
  CSurface picture;
  if (x.GetSize(box, width, height) && x.Capture(box, width, height, picture))
    Keep(picture, "box_before_the_window");
  ASSERT_TRUE(run.program.Signal(SIGTERM));
  EXPECT_EQ(run.program.WaitForExit(display_test::kPatience), 5) << run.program.Where() << "\n"
                                                                 << run.Said();
  const std::string said = run.Said();
  EXPECT_EQ(Occurrences(said, kNoUserDataText), 1) << said;
  for (const char* file : kEndFiles) {
    EXPECT_NE(said.find((userData / file).string() + "\n"), std::string::npos) << file << "\n"
                                                                               << said;
  }
  EXPECT_NE(said.find(kUnsavedLine + (userData / "").string()), std::string::npos) << said;
}

// A failed write's box up in the game's window (the start-up check's report cannot be written:
// a folder stands where it goes) when the signal comes: the box closes unanswered and says its
// text on standard error, the end writes the player's files as any end does, and the run ends
// with 4, the report's failure told. Each stop signal does it.
TEST(SignalEnd, EachStopSignalClosesTheBoxInTheWindow) {
  display_test::CXScreen x;
  ASSERT_TRUE(x.IsOpen());
  for (const int signal : {SIGHUP, SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    test_support::CTemporaryFolder place;
    const fs::path userData = place.Path() / "UserData";
    fs::create_directories(userData / "Info.txt");
    test_support::CRenameCounter renames(userData);
    CSignalledRun run(userData);
    ASSERT_TRUE(run.program.Started());
    ASSERT_TRUE(WaitForBoxInWindow(x, std::string("report_box_") + sigabbrev_np(signal)))
        << "no box came over the game's picture\n"
        << run.Said();
    EXPECT_EQ(run.Said().find(kSaveErrorCaption), std::string::npos)
        << "the box in the window was said on standard error before the signal";
    ASSERT_TRUE(run.program.Signal(signal));
    EXPECT_EQ(run.program.WaitForExit(display_test::kPatience), 4) << run.program.Where() << "\n"
                                                                   << run.Said();
    const std::string said = run.Said();
    EXPECT_EQ(Occurrences(said, kSaveErrorCaption), 1) << said;
    EXPECT_NE(said.find((userData / "Info.txt").string()), std::string::npos) << said;
    for (const char* file : kEndFiles) EXPECT_EQ(renames.Count(file), 1) << file;
  }
}

// The box up in the window and the end's writes all failing after the signal (a folder stands
// where each of the player's files goes): no further box shows, each failure is said on standard
// error, and the run ends with 5 naming the first file that was not saved.
TEST(SignalEnd, SigtermLeavesTheEndsFailuresToStandardError) {
  test_support::CTemporaryFolder place;
  const fs::path userData = place.Path() / "UserData";
  fs::create_directories(userData / "Info.txt");
  for (const char* file : kEndFiles) fs::create_directories(userData / file);
  display_test::CXScreen x;
  ASSERT_TRUE(x.IsOpen());
  CSignalledRun run(userData);
  ASSERT_TRUE(run.program.Started());
  ASSERT_TRUE(WaitForBoxInWindow(x, "report_box_before_failing_end"))
      << "no box came over the game's picture\n"
      << run.Said();
  ASSERT_TRUE(run.program.Signal(SIGTERM));
  EXPECT_EQ(run.program.WaitForExit(display_test::kPatience), 5) << run.program.Where() << "\n"
                                                                 << run.Said();
  const std::string said = run.Said();
  for (const char* file : kEndFiles) {
    EXPECT_NE(said.find((userData / file).string() + "\n"), std::string::npos) << file << "\n"
                                                                               << said;
  }
  EXPECT_NE(said.find(kUnsavedLine + userData.string() + "/"), std::string::npos) << said;
  // Nothing but the folders the test put there: no file written, no temporary left.
  for (const auto& entry : fs::directory_iterator(userData))
    EXPECT_TRUE(entry.is_directory()) << entry.path();
}
